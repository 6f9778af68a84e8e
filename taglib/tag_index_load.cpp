// Loading and freeing a tag library.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "taglib/banned_phrases.h"
#include "common/read_file.h"
#include "taglib/tag_index.h"
#include "taglib/tag_index_instance.h"
#include "taglib/text_rules.h"

namespace taglib {
namespace {

// Smallest records: tag index, text length, weight, template count; template
// index, id, reserved, capacity, tag count.
constexpr size_t kMinTagRecord = 4 + 2 + 4 + 2;
// With these minima, a count is checked against the bytes left before anything is allocated: 12
// bytes per tag record and 16 per template record.
constexpr size_t kMinTemplateRecord = 4 + 4 + 4 + 2 + 2;

// Little-endian fields of a file held in memory; every read is bounds-checked
// (Take: by a Has before it, for the fixed fields of a record at once).
class ByteReader {
 public:
  // The reader owns nothing; `data` must stay in place and unchanged while it is used.
  ByteReader(const char* data, size_t size) : data_(data), left_(size) {}

  bool Has(size_t count) const { return left_ >= count; }
  template <typename T>
  T Take() {
    T value;
    std::memcpy(&value, data_, sizeof(T));
    Skip(sizeof(T));
    return value;
  }

  template <typename T>
  bool Read(T& value) {
    // On failure nothing is consumed and `value` keeps what it held.
    if (left_ < sizeof(T)) return false;
    std::memcpy(&value, data_, sizeof(T));
    Skip(sizeof(T));
    return true;
  }
  bool Bytes(size_t count, std::string_view& out) {
    if (left_ < count) return false;
    out = {data_, count};
    Skip(count);
    return true;
  }
  // `count` u32 values, where they lie; `largest` takes them in.
  bool Indices(size_t count, IndexList& out, LargestIndex& largest) {
    // Comparing by division keeps `count * 4` from overflowing before the check; on failure
    // nothing is consumed.
    if (left_ / 4 < count) return false;
    out = {data_, count};
    largest.Add(out, left_);
    Skip(count * 4);
    return true;
  }
  size_t Left() const { return left_; }

 private:
  void Skip(size_t count) {
    data_ += count;
    left_ -= count;
  }
  const char* data_;
  size_t left_;
};

bool ReadVersion(ByteReader& in, std::string_view& version) {
  uint32_t length = 0;
  // A u32 length, then that many bytes. It fails when the length exceeds kMaxTextLength or the
  // bytes run out.
  return in.Read(length) && length <= kMaxTextLength && in.Bytes(length, version);
}

const char* LoadErrorText(int32_t code) {
  // Any code not listed here, kErrorTagTable among them, prints the default text.
  switch (code) {
    case kErrorOpen: return "[+]Error 001: opening binary index file error\n";
    case kErrorZeroTags: return "[+]Error 002: zero tagnum!\n";
    case kErrorSanity: return "[+]Error 003: sanity check failed!\n";
    case kErrorVersion: return "[+]Error 004: version not agree in two binary index files!\n";
    case kErrorZeroTemplates: return "[+]Error 005: zero tagnum!\n";
    default: return "[+]Error 006: tag hash alloc failed!\n";
  }
}

}  // namespace

template <class Table>
int32_t BasicTagIndex<Table>::Fail(int32_t code) {
  PrintDeveloperText(LoadErrorText(code));
  return code;
}

template <class Table>
int32_t BasicTagIndex<Table>::Load(const std::string& tagPath, const std::string& templatePath) {
  Free();  // before reading: the former library's memory is free for the new one
  std::string tagBytes, templateBytes;
  bool tagRead = ReadWholeFile(tagPath, tagBytes);
  // The template file is opened only after the tag file was read completely.
  bool templateRead = tagRead && ReadWholeFile(templatePath, templateBytes);
  // Both read results are passed on, so LoadFiles can report kErrorOpen for whichever file failed,
  // in tag-then-template order.
  return LoadFiles(tagRead, std::move(tagBytes), templateRead, std::move(templateBytes));
}

template <class Table>
int32_t BasicTagIndex<Table>::LoadBytes(const char* tagBytes, size_t tagSize, const char* templateBytes, size_t templateSize) {
  // The caller's bytes are copied into owned strings because the tables and lists built later
  // point into them. Template bytes are taken only together with tag bytes, as in Load.
  std::string tagFile, templateFile;
  try {
    if (tagBytes) tagFile.assign(tagBytes, tagSize);
    if (tagBytes && templateBytes) templateFile.assign(templateBytes, templateSize);
  } catch (const std::bad_alloc&) {
    // Free runs here, since this path does not reach the Free in LoadFiles.
    Free();
    return Fail(kErrorTagTable);
  }
  return LoadFiles(tagBytes != nullptr, std::move(tagFile), templateBytes != nullptr, std::move(templateFile));
}

template <class Table>
int32_t BasicTagIndex<Table>::LoadFiles(bool tagOpened, std::string&& tagFile, bool templateOpened,
                                        std::string&& templateFile) {
  // Every load starts from the freed state. An early return below therefore leaves loaded_ false
  // and nothing of the former library.
  Free();
  try {
    candidates_.resize(kMaxCandidates);
  } catch (const std::bad_alloc&) {
    return Fail(kErrorTagTable);
  }
  if (!tagOpened) return Fail(kErrorOpen);
  // The file must be in the member before it is parsed: tagLists_ and tagTable_ keep pointers into
  // this string, which stays untouched until Free.
  tagFile_ = std::move(tagFile);
  float weightSum = 0;
  uint32_t largestTemplate = 0;
  if (int32_t code = ReadTagFile(weightSum, largestTemplate)) return Fail(code);
  if (!templateOpened) return Fail(kErrorOpen);
  templateFile_ = std::move(templateFile);
  if (int32_t code = ReadTemplateFile()) return Fail(code);
  // A template index can be checked only now that templateCount_ is known. For example, with 5
  // templates, a largest index of 5 fails.
  if (largestTemplate >= static_cast<uint32_t>(templateCount_)) return Fail(kErrorSanity);
  totalWeight_ = weightSum;
  // For example, two weights of 3e38 are each finite, but their float sum is infinity.
  if (!std::isfinite(totalWeight_)) return Fail(kErrorSanity);  // finite weights whose sum overflows
  FillBannedTable();
  try {
    // Per-template and per-tag arrays, sized from the counts just read and zero-filled.
    templateSeen_.assign(templateCount_, 0);
    tagHit_.assign(tagCount_, 0);
    hitList_.reserve(64);
    matchedWords_.reserve(256);
  } catch (const std::bad_alloc&) {
    return Fail(kErrorTagTable);
  }
  // Set only here, after every step has succeeded.
  loaded_ = true;
  return 0;
}

template <class Table>
int32_t BasicTagIndex<Table>::ReadTagFile(float& weightSum, uint32_t& largestTemplate) {
  ByteReader in(tagFile_.data(), tagFile_.size());
  std::string_view version;
  if (!ReadVersion(in, version)) return kErrorSanity;
  version_.assign(version);
  int32_t count = 0;
  if (!in.Read(count)) return kErrorSanity;
  // Negative counts are reported the same as zero.
  if (count <= 0) return kErrorZeroTags;
  // A count the file cannot hold would only ask for memory in vain.
  if (static_cast<size_t>(count) > in.Left() / kMinTagRecord) return kErrorTagTable;
  try {
    // Entries are left uninitialised; the loop below writes each one or returns an error.
    tagLists_ = std::make_unique_for_overwrite<const char*[]>(count);
    // Passing tagFile_ as the kept text makes the table refer to tag texts inside the file instead
    // of copying them.
    if (!tagTable_.Reserve(count, tagFile_)) return kErrorTagTable;
  } catch (const std::bad_alloc&) {
    return kErrorTagTable;
  }
  tagCount_ = count;
  // Kept in locals while reading (the stores into memory could alias members).
  const char** const lists = tagLists_.get();
  LargestIndex largest;
  size_t longest = 0;
  float sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Index and text length; the text, weight and template count.
    if (!in.Has(4 + 2)) return kErrorSanity;
    const uint32_t index = in.Take<uint32_t>();
    const uint16_t length = in.Take<uint16_t>();
    // Records must come in order with no gaps. One Has then covers the text, weight and template
    // count, so the Takes below need no checks of their own.
    if (index != static_cast<uint32_t>(i) || length > kMaxTextLength || !in.Has(length + 4 + 2)) return kErrorSanity;
    std::string_view text;
    in.Bytes(length, text);
    // Add appends in order, so table entry i is tag record i.
    tagTable_.Add(text);
    longest = std::max<size_t>(longest, length);
    const float weight = in.Take<float>();
    IndexList templates;
    // A u16 count, then that many u32 template indices, which are left in place inside tagFile_.
    if (!in.Indices(in.Take<uint16_t>(), templates, largest)) return kErrorSanity;
    // Scores are sums of weights: infinity or NaN would leave the ranking undefined.
    if (!std::isfinite(weight)) return kErrorSanity;
    sum += weight;
    // Each list pointer points into tagFile_ and is valid until Free.
    lists[i] = templates.data();
  }
  maxTagLength_ = longest;
  weightSum = sum;
  largestTemplate = largest.Value();
  // Build fails when the format's table would not place every tag.
  if (!tagTable_.Build()) return kErrorTagTable;
  return 0;
}

template <class Table>
int32_t BasicTagIndex<Table>::ReadTemplateFile() {
  ByteReader in(templateFile_.data(), templateFile_.size());
  std::string_view version;
  if (!ReadVersion(in, version)) return kErrorSanity;
  // The version must match the tag file's byte for byte.
  if (version != version_) return kErrorVersion;
  int32_t count = 0;
  if (!in.Read(count)) return kErrorSanity;
  if (count <= 0) return kErrorZeroTemplates;
  if (static_cast<size_t>(count) > in.Left() / kMinTemplateRecord) return kErrorSanity;
  try {
    templates_ = std::make_unique_for_overwrite<TemplateRecord[]>(count);
  } catch (const std::bad_alloc&) {
    // Unlike the tag file, an allocation failure here is reported as kErrorSanity.
    return kErrorSanity;
  }
  templateCount_ = count;
  LargestIndex largest;
  for (int32_t i = 0; i < count; ++i) {
    // Index, id, reserved, capacity, tag count.
    if (!in.Has(4 + 4 + 4 + 2 + 2) || in.Take<uint32_t>() != static_cast<uint32_t>(i)) return kErrorSanity;
    TemplateRecord record;
    record.id = in.Take<uint32_t>();
    record.reserved = in.Take<uint32_t>();
    record.capacity = in.Take<int16_t>();
    IndexList tags;
    if (!in.Indices(in.Take<uint16_t>(), tags, largest)) return kErrorSanity;
    // The count was read as a u16, so the cast cannot shorten it.
    record.tagCount = static_cast<uint16_t>(tags.size());
    record.tags = tags.data();
    templates_[i] = record;
  }
  // Every tag index named by a template must lie below the tag count.
  return largest.Value() < static_cast<uint32_t>(tagCount_) ? 0 : kErrorSanity;
}

template <class Table>
void BasicTagIndex<Table>::FillBannedTable() {
  const std::vector<std::string>& phrases = BannedPhrases();
  // Without a kept text, each phrase is copied into the table's own arena.
  bannedTable_.Reserve(phrases.size());
  maxBannedLength_ = 0;
  for (const std::string& phrase : phrases) {
    bannedTable_.Add(phrase);
    // Length in bytes, not characters.
    if (phrase.size() > maxBannedLength_) maxBannedLength_ = phrase.size();
  }
  bannedTable_.Build();
}

template <class Table>
void BasicTagIndex<Table>::Free() {
  tagTable_.Clear();
  bannedTable_.Clear();
  tagLists_.reset();
  templates_.reset();
  // Swapping with an empty object releases the buffer, whereas clear() would keep its capacity.
  std::string().swap(tagFile_);
  std::string().swap(templateFile_);
  std::vector<Candidate>().swap(candidates_);
  std::vector<uint32_t>().swap(templateSeen_);
  std::vector<uint32_t>().swap(tagHit_);
  std::vector<int32_t>().swap(hitList_);
  std::string().swap(version_);
  matchedWords_.clear();
  lastText_.clear();
  tagCount_ = templateCount_ = candidateCount_ = topCount_ = 0;
  totalWeight_ = 0;
  // -1 means no candidate is selected.
  selected_ = -1;
  resultKind_ = 0;
  seenGeneration_ = hitGeneration_ = 0;
  maxTagLength_ = maxBannedLength_ = 0;
  loaded_ = false;
}

template <class Table>
const char* BasicTagIndex<Table>::Keywords() const {
  // The empty text covers both no selection and an index beyond the current candidates.
  if (selected_ < 0 || selected_ >= candidateCount_) return "";
  return candidates_[selected_].keywords;
}

// The member definitions above are compiled for this one table type.
template class BasicTagIndex<ZUNPA_TAGLIB_TABLE>;

}  // namespace taglib
