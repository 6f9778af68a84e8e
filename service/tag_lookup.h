// The road's look-up through a loaded tag library (TagIndex).
#pragma once

#include "service/blend_request.h"
#include "taglib/tag_index.h"

class TagIndexLookup : public SentenceLookup {
 public:
  explicit TagIndexLookup(taglib::TagIndex& library) : library_(library) {}
  int Retrieval(std::string& sentence, int channel) override { return library_.Retrieval(sentence, channel); }
  int ResultKind() const override { return library_.Kind(); }
  std::string Keywords() const override { return library_.Keywords(); }
  void MaskBannedPhrases(std::string& sentence) override { library_.MaskBannedPhrases(sentence); }

 private:
  taglib::TagIndex& library_;
};
