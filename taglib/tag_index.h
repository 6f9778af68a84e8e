// One channel's tag library: the tag and template files in memory, and the
// state of sentence retrieval (which template a sentence gets). The library
// keeps both files' bytes as read; the tag texts and index lists are used
// where the files hold them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "taglib/index_list.h"
#include "taglib/word_hash_table.h"

namespace taglib {

// Load error codes.
enum LoadError : int32_t {
  kErrorOpen = -1,          // a file cannot be opened
  kErrorZeroTags = -2,      // tag count 0 or negative
  kErrorSanity = -3,        // a record index differs from its position, or the file is damaged
  kErrorVersion = -4,       // the two version strings differ
  kErrorZeroTemplates = -5, // template count 0 or negative
  kErrorTagTable = -6,      // the tag table cannot be allocated or built
};

// Retrieval error codes.
enum RetrievalError : int32_t {
  kErrorUnknownWord = -6,   // a matched word (or "public") is not a tag
  kErrorHitFlags = -7,      // no memory for the hit flags
  kErrorWordCount = -8,     // more matched words than counted
  kErrorNoCandidate = -9,   // no candidate, even from the fallback
};

// Result kinds of a retrieval.
enum ResultKind : int32_t {
  kResultMatched = 0,      // tags found, their templates gave candidates
  kResultNoTag = 1,        // no tag in the sentence
  kResultNoTemplate = 2,   // tags found, but the first gathering gave no candidate
};

enum Channel : int32_t { kChannelChat = 0, kChannelGift = 1 };

inline constexpr int kMaxCandidates = 300;
inline constexpr int kRandomPool = 66;
inline constexpr size_t kKeywordsSize = 129;  // keywords field, terminating zero included
inline constexpr size_t kMaxTextLength = 255; // version and tag texts

// A tag as its record in the kept tag file tells it.
struct TagRecord {
  float weight;
  uint16_t index;         // low half of the file's record index
  uint16_t templateCount;
  const char* templates;  // its template indices in the kept tag file
};

// Written once each as the template file is read (never cleared first).
struct TemplateRecord {
  uint32_t id;
  uint32_t reserved;
  int16_t capacity;
  uint16_t tagCount;
  const char* tags;       // its tag indices in the kept template file
};

struct Candidate {
  uint32_t templateIndex = 0;
  uint32_t templateId = 0;
  float score = 0;
  uint16_t capacity = 0;
  char keywords[kKeywordsSize] = {};  // matched tags of the template, each followed by ';'
};

// `Table` is the word table of the tags and the banned phrases: the
// program's `WordHashTable`; tests and benchmarks also build the library on
// the file format's own table (taglib/reference) to compare both.
template <class Table>
class BasicTagIndex {
 public:
  BasicTagIndex() = default;
  BasicTagIndex(const BasicTagIndex&) = delete;
  BasicTagIndex& operator=(const BasicTagIndex&) = delete;

  // Loads the tag file and the template file (GBK paths). 0 or a LoadError;
  // each error also writes its text to standard output.
  int32_t Load(const std::string& tagPath, const std::string& templatePath);
  // The same from the files' bytes (a null view stands for a file that cannot be opened).
  int32_t LoadBytes(const char* tagBytes, size_t tagSize, const char* templateBytes, size_t templateSize);
  // Releases everything; the library is empty afterwards. Safe when empty.
  void Free();

  // Template id for a sentence (>= 0) or a RetrievalError. Lowercases the ASCII
  // letters of `sentence` (zero-terminated) in place.
  int32_t Retrieval(char* sentence, int32_t channel);
  int32_t Retrieval(std::string& sentence, int32_t channel);
  // The candidate before (picture chat) or after (picture gift) the selected one.
  int32_t NextCandidate();
  // Replaces banned phrases of `sentence` (zero-terminated) by stars, in place.
  void MaskBannedPhrases(char* sentence);
  void MaskBannedPhrases(std::string& sentence);

  // Library contents.
  bool Loaded() const { return loaded_; }
  int32_t TagCount() const { return tagCount_; }
  int32_t TemplateCount() const { return templateCount_; }
  float TotalWeight() const { return totalWeight_; }
  const std::string& Version() const { return version_; }
  std::string_view TagText(int32_t tag) const { return tagTable_.Entry(tag); }
  TagRecord Tag(int32_t tag) const {
    return {TagWeight(tag), static_cast<uint16_t>(tag), TagField<uint16_t>(tag, -2), tagLists_[tag]};
  }
  const TemplateRecord& Template(int32_t index) const { return templates_[index]; }
  IndexList TemplatesOfTag(int32_t tag) const { return {tagLists_[tag], TagField<uint16_t>(tag, -2)}; }
  IndexList TagsOfTemplate(int32_t index) const { return {templates_[index].tags, templates_[index].tagCount}; }
  const Table& TagTable() const { return tagTable_; }
  const Table& BannedTable() const { return bannedTable_; }

  // Retrieval state.
  const std::string& MatchedWords() const { return matchedWords_; }
  const std::string& LastText() const { return lastText_; }
  int32_t CandidateCount() const { return candidateCount_; }
  int32_t TopCount() const { return topCount_; }
  int32_t Selected() const { return selected_; }
  int32_t Kind() const { return resultKind_; }
  int32_t ChannelOf() const { return channel_; }
  const Candidate& CandidateAt(int32_t i) const { return candidates_[i]; }
  // Keywords of the selected candidate ("" when none).
  const char* Keywords() const;

 private:
  // A field of a tag's record at `offset` from its template indices: the
  // weight at -6, the template count at -2.
  template <typename T>
  T TagField(int32_t tag, int offset) const {
    T value;
    std::memcpy(&value, tagLists_[tag] + offset, sizeof value);
    return value;
  }
  float TagWeight(int32_t tag) const { return TagField<float>(tag, -6); }
  int32_t Fail(int32_t code);
  // Load and LoadBytes: the files' bytes (`opened` false: cannot be opened)
  // become the library's.
  int32_t LoadFiles(bool tagOpened, std::string&& tagFile, bool templateOpened, std::string&& templateFile);
  // Reads tagFile_. Also sums the weights in tag order and finds the largest
  // template index (both checked once the template file is read).
  int32_t ReadTagFile(float& weightSum, uint32_t& largestTemplate);
  int32_t ReadTemplateFile();
  void FillBannedTable();

  // Retrieval steps.
  void ResetRetrieval();
  int32_t Segment(std::string_view text, bool skipWhole);
  int32_t SegmentEveryPiece(std::string_view text, bool skipWhole);
  int32_t CollectTemplates(int32_t charCount, bool publicOnly);
  bool AddCandidate(uint32_t templateIndex, int32_t added);
  int32_t Widen(int32_t total);
  int32_t Score(int32_t total);
  int32_t Select();
  void AppendWord(std::string_view word);

  std::string tagFile_;       // the files' bytes: the tag texts and index lists stay here
  std::string templateFile_;
  Table tagTable_;
  Table bannedTable_;
  std::unique_ptr<const char*[]> tagLists_;      // each tag's template indices in tagFile_ (tagCount_ of them)
  std::unique_ptr<TemplateRecord[]> templates_;  // templateCount_ of them
  int32_t tagCount_ = 0;
  int32_t templateCount_ = 0;
  std::string matchedWords_;
  float totalWeight_ = 0;
  std::string version_;
  std::string lastText_;
  std::vector<Candidate> candidates_;         // kMaxCandidates slots once loaded
  int32_t candidateCount_ = 0;
  int32_t topCount_ = 0;
  int32_t selected_ = -1;
  int32_t resultKind_ = 0;
  int32_t channel_ = 0;
  bool loaded_ = false;
  size_t maxTagLength_ = 0;     // longest tag text: longer pieces are never looked up
  size_t maxBannedLength_ = 0;  // longest banned phrase

  // Per-retrieval marks without clearing whole arrays: a template or tag is
  // marked when its stamp equals the current generation.
  std::vector<uint32_t> templateSeen_;  // template seen flags
  std::vector<uint32_t> tagHit_;        // hit flags of scoring
  uint32_t seenGeneration_ = 0;
  uint32_t hitGeneration_ = 0;
  std::vector<int32_t> hitList_;        // found tags in the order found
  std::string prepared_;                // the sentence as segmented
  std::string words_;                   // copy of the matched words being split
  std::string work_;                    // masking: the Chinese characters of the sentence
  std::vector<uint32_t> workPositions_; // masking: sentence position of each byte of work_
  std::vector<uint32_t> charBounds_;    // a text's character boundaries, walked forward from its start
};

using TagIndex = BasicTagIndex<WordHashTable>;
extern template class BasicTagIndex<WordHashTable>;

}  // namespace taglib
