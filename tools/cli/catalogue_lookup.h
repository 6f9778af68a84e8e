// A look-up by the template catalogue (libraries/catalogue.tsv) for trying the
// road of a sentence without a built tag library: the template whose theme
// shares the most characters with the sentence, else one that fits its length.
#pragma once

#include <string>
#include <vector>

#include "service/blend_request.h"

namespace cli {

class CatalogueLookup : public SentenceLookup {
 public:
  bool Load(const std::string& path);
  int Retrieval(std::string& sentence, int channel) override;
  int ResultKind() const override { return kind_; }
  std::string Keywords() const override { return keywords_; }
  void MaskBannedPhrases(std::string&) override {}

 private:
  struct Entry {
    int id;
    int channel;
    int capacity;
    std::string theme;  // GBK
  };
  std::vector<Entry> entries_;
  int kind_ = 0;
  std::string keywords_;
};

}  // namespace cli
