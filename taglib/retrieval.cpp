// Sentence retrieval: which template of the library a sentence gets.
#include <algorithm>
#include <cstring>
#include <random>

#include "taglib/gbk_chars.h"
#include "taglib/longest_match.h"
#include "taglib/retrieval_clock.h"
#include "taglib/tag_index.h"
#include "taglib/tag_index_instance.h"
#include "taglib/text_rules.h"

namespace taglib {
namespace {

constexpr std::string_view kPublicTag = "public";

}  // namespace

template <class Table>
int32_t BasicTagIndex<Table>::Retrieval(std::string& sentence, int32_t channel) {
  // The char* overload needs a zero-terminated buffer; the lowercasing it does stays in the string
  // after the zero is removed.
  sentence.push_back('\0');
  int32_t result = Retrieval(sentence.data(), channel);
  sentence.pop_back();
  return result;
}

template <class Table>
int32_t BasicTagIndex<Table>::Retrieval(char* sentence, int32_t channel) {
  channel_ = channel;
  LowercaseAscii(sentence);
  std::string_view text(sentence);
  if (!loaded_) return kErrorNoCandidate;

  prepared_.clear();
  for (char c : text)
    if (c != ' ') prepared_.push_back(c);
  if (channel == kChannelGift) Normalize(prepared_);
  // Counts the characters of the lowercased sentence, spaces included, for the chat capacity test.
  int32_t charCount = CountCharacters(text);

  // When the prepared text equals the text stored by the last successful retrieval and candidates
  // remain, the next candidate is returned instead of a new draw.
  if (prepared_ == lastText_ && candidateCount_ > 0) return NextCandidate();

  ResetRetrieval();
  int32_t found = Segment(prepared_, false);
  int32_t gathered = 0;
  if (found == 0) {
    resultKind_ = kResultNoTag;
  } else {
    gathered = CollectTemplates(charCount, false);
    if (gathered < 0) return gathered;
  }
  candidateCount_ = gathered;
  topCount_ = gathered;
  if (resultKind_ == kResultMatched && gathered == 0) resultKind_ = kResultNoTemplate;

  // With three candidates or fewer, Widen looks for shorter tags inside long words. The second
  // gathering then adds only templates not yet seen, placed after the first ones.
  int32_t total = gathered <= 3 ? Widen(found) : found;
  int32_t more = CollectTemplates(charCount, false);
  if (more < 0) return more;
  candidateCount_ += more;

  if (total >= 1 && candidateCount_ >= 1) {
    if (int32_t code = Score(total)) return code;
  } else {
    PrintDeveloperText("No matching template found, go to public:\n");
    topCount_ = 0;
    // candidateCount_ is 0 here (no word or no candidate), so the templates of "public" fill from
    // slot 0. topCount_ 0 lets Select draw among all of them.
    int32_t fallback = CollectTemplates(charCount, true);
    if (fallback < 0) return fallback;
    candidateCount_ = fallback;
    if (resultKind_ != kResultNoTag) resultKind_ = kResultNoTemplate;
  }
  if (candidateCount_ == 0) return kErrorNoCandidate;
  lastText_.assign(text);
  return Select();
}

template <class Table>
void BasicTagIndex<Table>::ResetRetrieval() {
  matchedWords_.clear();
  candidateCount_ = 0;
  selected_ = -1;
  // Stamps start at 0, so generation 0 would mark every template. On wrap they are cleared once
  // and counting restarts at 1.
  if (++seenGeneration_ == 0) {  // stamps wrapped: clear them once
    std::fill(templateSeen_.begin(), templateSeen_.end(), 0);
    seenGeneration_ = 1;
  }
  topCount_ = 0;
  resultKind_ = kResultMatched;
}

template <class Table>
void BasicTagIndex<Table>::AppendWord(std::string_view word) {
  matchedWords_.append(word);
  // Words are kept space-separated; prepared_ holds no spaces, so no word contains one.
  matchedWords_.push_back(' ');
}

template <class Table>
int32_t BasicTagIndex<Table>::Segment(std::string_view text, bool skipWhole) {
  // A table that bounds nothing takes the every-piece walks. The bounded walks below never look up
  // pieces longer than maxTagLength_.
  if constexpr (!Table::kBoundedPieces) return SegmentEveryPiece(text, skipWhole);
  const char* s = text.data();
  const size_t size = text.size();
  int32_t found = 0;
  auto take = [&](size_t start, size_t length, bool whole) {
    // skipWhole lets Widen re-segment a matched word without finding that same word again.
    if ((skipWhole && whole) || tagTable_.Find({s + start, length}) < 0) return false;
    AppendWord({s + start, length});
    ++found;
    return true;
  };
  // Pieces longer than the longest tag cannot match and are not looked up.
  CharBoundaries(s, size, charBounds_);
  ForwardLongestMatch(charBounds_, maxTagLength_,
                      [&](size_t pos, size_t length) { return take(pos, length, pos == 0 && length == size); });
  BackwardLongestMatch(charBounds_, maxTagLength_, [&](size_t start, size_t length, size_t cut) {
    return take(start, length, start == 0 && cut == 0);
  });
  // Both directions append their words, so a tag found by both appears, and counts, twice.
  return found;
}

// The same walks over every piece of the text (the file format's table).
template <class Table>
int32_t BasicTagIndex<Table>::SegmentEveryPiece(std::string_view text, bool skipWhole) {
  const char* s = text.data();
  const size_t size = text.size();
  int32_t found = 0;

  // Forward longest match: the prefixes end at the rest's character ends, walked forward from p.
  for (size_t pos = 0; pos < size;) {
    CharBoundaries(s + pos, size - pos, charBounds_);
    bool matched = false;
    // k runs from the last boundary down, so the longest prefix is tried first.
    for (size_t k = charBounds_.size() - 1; k > 0; --k) {
      const size_t length = charBounds_[k];
      bool whole = pos == 0 && length == size;
      if (length <= maxTagLength_ && !(skipWhole && whole) && tagTable_.Find({s + pos, length}) >= 0) {
        AppendWord({s + pos, length});
        ++found;
        pos += length;
        matched = true;
        break;
      }
    }
    if (!matched) pos += CharLengthAt(s, size, pos);
  }

  // Backward longest match.
  for (size_t cut = 0; cut < size;) {
    const size_t end = size - cut;
    bool matched = false;
    // start moves forward, so the first hit is the longest piece ending at end; with no hit, the
    // last character is dropped.
    for (size_t start = 0; start < end; start += CharLengthAt(s, end, start)) {
      size_t length = end - start;
      bool whole = start == 0 && cut == 0;
      if (length <= maxTagLength_ && !(skipWhole && whole) && tagTable_.Find({s + start, length}) >= 0) {
        AppendWord({s + start, length});
        ++found;
        cut += length;
        matched = true;
        break;
      }
    }
    if (!matched) cut += LastCharLength(s, end);
  }
  return found;
}

template <class Table>
bool BasicTagIndex<Table>::AddCandidate(uint32_t templateIndex, int32_t added) {
  const TemplateRecord& record = templates_[templateIndex];
  Candidate& candidate = candidates_[candidateCount_ + added];
  candidate.templateIndex = templateIndex;
  candidate.templateId = record.id;
  // score and keywords are placeholders; Score rewrites both for every candidate.
  candidate.score = totalWeight_;
  candidate.capacity = static_cast<uint16_t>(record.capacity);
  candidate.keywords[0] = '\0';
  return true;
}

template <class Table>
int32_t BasicTagIndex<Table>::CollectTemplates(int32_t charCount, bool publicOnly) {
  int32_t added = 0;
  bool unknown = false;
  auto gather = [&](std::string_view word) {
    if (added >= kMaxCandidates) return false;
    int32_t tag = tagTable_.Find(word);
    // A single unknown word fails the whole gathering with kErrorUnknownWord, including when
    // "public" is not a tag.
    if (tag < 0) {
      unknown = true;
      return false;
    }
    for (uint32_t index : TemplatesOfTag(tag)) {
      if (candidateCount_ + added >= kMaxCandidates) break;
      if (templateSeen_[index] != seenGeneration_ &&
          (channel_ != kChannelChat || templates_[index].capacity >= charCount)) {
        AddCandidate(index, added);
        ++added;
      }
      // Marked even when the capacity test rejects it, so later words and the second gathering do
      // not consider it again.
      templateSeen_[index] = seenGeneration_;
    }
    return true;
  };
  if (publicOnly) {
    gather(kPublicTag);
  } else {
    words_ = matchedWords_;
    ForEachWord(words_, gather);
  }
  if (unknown) {
    PrintDeveloperText("[+]Error 006: splited words hash failed!\n");
    return kErrorUnknownWord;
  }
  return added;
}

template <class Table>
int32_t BasicTagIndex<Table>::Widen(int32_t total) {
  int32_t previous = total;
  for (int round = 0; round < 3; ++round) {
    int32_t roundCount = 0;
    int32_t number = 0;
    // A copy is walked because Segment appends newly found words to matchedWords_ during the walk.
    words_ = matchedWords_;
    ForEachWord(words_, [&](std::string_view word) {
      // Only words of two or more characters are split, and only at a position of at least total
      // less the previous round's count. total grows within the round: from total 2 and previous
      // 2, word 0 passes, and if it yields 2 words, word 1 needs 1 >= 2 and is skipped.
      if (word.size() >= 4 && number >= total - previous) {
        int32_t found = Segment(word, true);
        total += found;
        roundCount += found;
      }
      ++number;
      return true;
    });
    previous = roundCount;
    // At most three rounds; a round that finds nothing ends the widening.
    if (previous == 0) break;
  }
  return total;
}

template <class Table>
int32_t BasicTagIndex<Table>::Score(int32_t total) {
  if (tagHit_.size() != static_cast<size_t>(tagCount_)) {
    PrintDeveloperText("[+]Error Code 007: mem alloc for in_pos in Retrieval!");
    return kErrorHitFlags;
  }
  if (++hitGeneration_ == 0) {
    std::fill(tagHit_.begin(), tagHit_.end(), 0);
    hitGeneration_ = 1;
  }
  // Every candidate starts from the total weight and loses the weight of each
  // distinct found tag; the same subtractions for all, so done once.
  float base = totalWeight_;
  hitList_.clear();
  int32_t code = 0;
  words_ = matchedWords_;
  ForEachWord(words_, [&](std::string_view word) {
    int32_t tag = tagTable_.Find(word);
    if (tag < 0) {
      code = kErrorUnknownWord;
      return false;
    }
    // More words than total, the count Retrieval passes, fails with kErrorWordCount.
    if (static_cast<int32_t>(hitList_.size()) >= total) {
      code = kErrorWordCount;
      return false;
    }
    // A tag matched twice subtracts its weight once but stays twice in hitList_.
    if (tagHit_[tag] != hitGeneration_) {
      tagHit_[tag] = hitGeneration_;
      base -= TagWeight(tag);
    }
    hitList_.push_back(tag);
    return true;
  });
  if (code == kErrorWordCount) PrintDeveloperText("[+]008: keyword split num not agree!");
  if (code == kErrorUnknownWord) PrintDeveloperText("[+]Error 006: splited words hash failed!\n");
  if (code) return code;

  for (int32_t i = 0; i < candidateCount_; ++i) {
    Candidate& candidate = candidates_[i];
    candidate.score = base;
    size_t used = 0;
    for (uint32_t tag : TagsOfTemplate(candidate.templateIndex)) {
      if (tagHit_[tag] != hitGeneration_) continue;
      candidate.score += TagWeight(tag);
      std::string_view text = TagText(tag);
      // At used 120, a 6-byte tag gives 127 < 129 and is written; at used 122 it would reach 129
      // and is skipped, while a shorter later tag may still fit.
      if (used + text.size() + 1 < kKeywordsSize) {  // room for ';' and the terminating zero
        std::memcpy(candidate.keywords + used, text.data(), text.size());
        used += text.size();
        candidate.keywords[used++] = ';';
      }
    }
    candidate.keywords[used] = '\0';
  }
  // std::sort is not stable: candidates with equal scores come out in no fixed order.
  std::sort(candidates_.begin(), candidates_.begin() + candidateCount_,
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  topCount_ = 1;
  while (topCount_ < candidateCount_ && candidates_[topCount_].score == candidates_[0].score) ++topCount_;
  return 0;
}

template <class Table>
int32_t BasicTagIndex<Table>::Select() {
  // Seeded with whole seconds, so retrievals within the same second over the same pool pick the
  // same index.
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(RetrievalSeconds()));
  uint32_t r = generator();
  // Draws among the tied best when there are 1 to 66 of them, otherwise among at most the first 66
  // candidates. For example, 100 candidates with topCount_ 0 give a pool of 66.
  int32_t pool = (topCount_ > 0 && topCount_ <= kRandomPool) ? topCount_
                 : candidateCount_ <= kRandomPool          ? candidateCount_
                                                           : kRandomPool;
  selected_ = static_cast<int32_t>(r % static_cast<uint32_t>(pool));
  return static_cast<int32_t>(candidates_[selected_].templateId);
}

template <class Table>
int32_t BasicTagIndex<Table>::NextCandidate() {
  if (selected_ < 0 || candidateCount_ < 1) return -1;
  // Chat steps backward and gift forward, each wrapping around the candidate list.
  if (channel_ == kChannelChat)
    selected_ = selected_ == 0 ? candidateCount_ - 1 : selected_ - 1;
  else
    selected_ = selected_ >= candidateCount_ - 1 ? 0 : selected_ + 1;
  return static_cast<int32_t>(candidates_[selected_].templateId);
}

// Compiles the members for the table that ZUNPA_TAGLIB_TABLE names, one table per build.
template class BasicTagIndex<ZUNPA_TAGLIB_TABLE>;

}  // namespace taglib
