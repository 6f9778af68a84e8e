// The road's look-up through a loaded tag library (TagIndex).
#pragma once

#include "service/blend_request.h"
#include "taglib/candidate_choice.h"
#include "taglib/tag_index.h"

// Forwards each look-up to a TagIndex it only references, so the library must outlive this object.
class TagIndexLookup : public SentenceLookup {
 public:
  explicit TagIndexLookup(taglib::TagIndex& library) : library_(library) {}
  int Retrieval(std::string& sentence, int channel) override { return library_.Retrieval(sentence, channel); }
  int ResultKind() const override { return library_.Kind(); }
  std::string Keywords() const override { return library_.Keywords(); }
  void MaskBannedPhrases(std::string& sentence) override { library_.MaskBannedPhrases(sentence); }
  // Keeps the order of NextCandidatePositions and maps each position to its template id, narrowed
  // to int, and its keywords.
  std::vector<Template> NextTemplates(int wanted) const override {
    std::vector<Template> next;
    for (int32_t at : taglib::NextCandidatePositions(library_, wanted)) {
      const taglib::Candidate& candidate = library_.CandidateAt(at);
      next.push_back({static_cast<int>(candidate.templateId), candidate.keywords});
    }
    return next;
  }

 private:
  taglib::TagIndex& library_;
};
