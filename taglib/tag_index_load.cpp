// Loading and freeing a tag library.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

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
constexpr size_t kMinTemplateRecord = 4 + 4 + 4 + 2 + 2;

// Little-endian fields of a file held in memory; every read is bounds-checked
// (Take: by a Has before it, for the fixed fields of a record at once).
class ByteReader {
 public:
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
  // Copies `count` u32 values to `out`, which has room for kIndexSlack more:
  // most lists are short and go with one fixed-size move.
  static constexpr size_t kIndexSlack = 8;
  bool Indices(size_t count, uint32_t* out) {
    if (left_ / 4 < count) return false;
    if (count <= kIndexSlack && left_ >= 4 * kIndexSlack) {
      std::memcpy(out, data_, 4 * kIndexSlack);
    } else if (count > 0) {
      std::memcpy(out, data_, count * 4);
    }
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

// Largest of `count` values (0 for none); four running maxima, so that the
// comparisons need not wait for each other.
uint32_t Largest(const uint32_t* values, size_t count) {
  uint32_t a = 0, b = 0, c = 0, d = 0;
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    a = std::max(a, values[k]);
    b = std::max(b, values[k + 1]);
    c = std::max(c, values[k + 2]);
    d = std::max(d, values[k + 3]);
  }
  for (; k < count; ++k) a = std::max(a, values[k]);
  return std::max(std::max(a, b), std::max(c, d));
}

bool ReadVersion(ByteReader& in, std::string_view& version) {
  uint32_t length = 0;
  return in.Read(length) && length <= kMaxTextLength && in.Bytes(length, version);
}

const char* LoadErrorText(int32_t code) {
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
  std::string tagBytes, templateBytes;
  bool tagRead = ReadWholeFile(tagPath, tagBytes);
  // The template file is opened only after the tag file was read completely.
  bool templateRead = tagRead && ReadWholeFile(templatePath, templateBytes);
  if (!tagRead) return LoadBytes(nullptr, 0, nullptr, 0);
  return LoadBytes(tagBytes.data(), tagBytes.size(), templateRead ? templateBytes.data() : nullptr,
                   templateBytes.size());
}

template <class Table>
int32_t BasicTagIndex<Table>::LoadBytes(const char* tagBytes, size_t tagSize, const char* templateBytes, size_t templateSize) {
  Free();
  try {
    candidates_.resize(kMaxCandidates);
  } catch (const std::bad_alloc&) {
    return Fail(kErrorTagTable);
  }
  if (!tagBytes) return Fail(kErrorOpen);
  float weightSum = 0;
  if (int32_t code = ReadTagFile(tagBytes, tagSize, weightSum)) return Fail(code);
  if (!templateBytes) return Fail(kErrorOpen);
  if (int32_t code = ReadTemplateFile(templateBytes, templateSize)) return Fail(code);
  if (!IndicesInRange()) return Fail(kErrorSanity);
  totalWeight_ = weightSum;
  if (!std::isfinite(totalWeight_)) return Fail(kErrorSanity);  // finite weights whose sum overflows
  FillBannedTable();
  try {
    templateSeen_.assign(templateCount_, 0);
    tagHit_.assign(tagCount_, 0);
    hitList_.reserve(64);
    matchedWords_.reserve(256);
  } catch (const std::bad_alloc&) {
    return Fail(kErrorTagTable);
  }
  loaded_ = true;
  return 0;
}

template <class Table>
int32_t BasicTagIndex<Table>::ReadTagFile(const char* bytes, size_t size, float& weightSum) {
  ByteReader in(bytes, size);
  std::string_view version;
  if (!ReadVersion(in, version)) return kErrorSanity;
  version_.assign(version);
  int32_t count = 0;
  if (!in.Read(count)) return kErrorSanity;
  if (count <= 0) return kErrorZeroTags;
  // A count the file cannot hold would only ask for memory in vain.
  if (static_cast<size_t>(count) > in.Left() / kMinTagRecord) return kErrorTagTable;
  try {
    tags_.reserve(count);
    if (!tagTable_.Reserve(count, in.Left())) return kErrorTagTable;
    tagTemplateIndices_ = std::make_unique_for_overwrite<uint32_t[]>(in.Left() / 4 + ByteReader::kIndexSlack);
  } catch (const std::bad_alloc&) {
    return kErrorTagTable;
  }
  tagCount_ = count;
  // Kept in locals while reading (the copies into memory could alias members).
  uint32_t indexCount = 0;
  size_t longest = 0;
  float sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Index and text length; the text, weight and template count.
    if (!in.Has(4 + 2)) return kErrorSanity;
    const uint32_t index = in.Take<uint32_t>();
    const uint16_t length = in.Take<uint16_t>();
    if (index != static_cast<uint32_t>(i) || length > kMaxTextLength || !in.Has(length + 4 + 2)) return kErrorSanity;
    std::string_view text;
    in.Bytes(length, text);
    tagTable_.Add(text, length + in.Left());
    longest = std::max<size_t>(longest, length);
    TagRecord tag;
    tag.weight = in.Take<float>();
    const uint16_t templates = in.Take<uint16_t>();
    if (!in.Indices(templates, tagTemplateIndices_.get() + indexCount)) return kErrorSanity;
    // Scores are sums of weights: infinity or NaN would leave the ranking undefined.
    if (!std::isfinite(tag.weight)) return kErrorSanity;
    sum += tag.weight;
    tag.index = static_cast<uint16_t>(index);
    tag.templateCount = templates;
    tag.firstTemplate = indexCount;
    indexCount += templates;
    tags_.push_back(tag);
  }
  maxTagLength_ = longest;
  weightSum = sum;
  if (!tagTable_.Build()) return kErrorTagTable;
  return 0;
}

template <class Table>
int32_t BasicTagIndex<Table>::ReadTemplateFile(const char* bytes, size_t size) {
  ByteReader in(bytes, size);
  std::string_view version;
  if (!ReadVersion(in, version)) return kErrorSanity;
  if (version != version_) return kErrorVersion;
  int32_t count = 0;
  if (!in.Read(count)) return kErrorSanity;
  if (count <= 0) return kErrorZeroTemplates;
  if (static_cast<size_t>(count) > in.Left() / kMinTemplateRecord) return kErrorSanity;
  try {
    templates_.reserve(count);
    templateTagIndices_ = std::make_unique_for_overwrite<uint32_t[]>(in.Left() / 4 + ByteReader::kIndexSlack);
  } catch (const std::bad_alloc&) {
    return kErrorSanity;
  }
  templateCount_ = count;
  uint32_t indexCount = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Index, id, reserved, capacity, tag count.
    if (!in.Has(4 + 4 + 4 + 2 + 2) || in.Take<uint32_t>() != static_cast<uint32_t>(i)) return kErrorSanity;
    TemplateRecord record;
    record.id = in.Take<uint32_t>();
    record.reserved = in.Take<uint32_t>();
    record.capacity = in.Take<int16_t>();
    const uint16_t tags = in.Take<uint16_t>();
    if (!in.Indices(tags, templateTagIndices_.get() + indexCount)) return kErrorSanity;
    record.tagCount = tags;
    record.firstTag = indexCount;
    indexCount += tags;
    templates_.push_back(record);
  }
  return 0;
}

template <class Table>
bool BasicTagIndex<Table>::IndicesInRange() const {
  const TagRecord& lastTag = tags_.back();
  const TemplateRecord& lastTemplate = templates_.back();
  return Largest(tagTemplateIndices_.get(), lastTag.firstTemplate + lastTag.templateCount) <
             static_cast<uint32_t>(templateCount_) &&
         Largest(templateTagIndices_.get(), lastTemplate.firstTag + lastTemplate.tagCount) <
             static_cast<uint32_t>(tagCount_);
}

template <class Table>
void BasicTagIndex<Table>::FillBannedTable() {
  const std::vector<std::string>& phrases = BannedPhrases();
  bannedTable_.Reserve(phrases.size());
  maxBannedLength_ = 0;
  for (const std::string& phrase : phrases) {
    bannedTable_.Add(phrase);
    if (phrase.size() > maxBannedLength_) maxBannedLength_ = phrase.size();
  }
  bannedTable_.Build();
}

template <class Table>
void BasicTagIndex<Table>::Free() {
  tagTable_.Clear();
  bannedTable_.Clear();
  std::vector<TagRecord>().swap(tags_);
  std::vector<TemplateRecord>().swap(templates_);
  tagTemplateIndices_.reset();
  templateTagIndices_.reset();
  std::vector<Candidate>().swap(candidates_);
  std::vector<uint32_t>().swap(templateSeen_);
  std::vector<uint32_t>().swap(tagHit_);
  std::vector<int32_t>().swap(hitList_);
  std::string().swap(version_);
  matchedWords_.clear();
  lastText_.clear();
  tagCount_ = templateCount_ = candidateCount_ = topCount_ = 0;
  totalWeight_ = 0;
  selected_ = -1;
  resultKind_ = 0;
  seenGeneration_ = hitGeneration_ = 0;
  maxTagLength_ = maxBannedLength_ = 0;
  loaded_ = false;
}

template <class Table>
std::span<const uint32_t> BasicTagIndex<Table>::TemplatesOfTag(int32_t tag) const {
  const TagRecord& record = tags_[tag];
  return {tagTemplateIndices_.get() + record.firstTemplate, record.templateCount};
}

template <class Table>
std::span<const uint32_t> BasicTagIndex<Table>::TagsOfTemplate(int32_t index) const {
  const TemplateRecord& record = templates_[index];
  return {templateTagIndices_.get() + record.firstTag, record.tagCount};
}

template <class Table>
const char* BasicTagIndex<Table>::Keywords() const {
  if (selected_ < 0 || selected_ >= candidateCount_) return "";
  return candidates_[selected_].keywords;
}

template class BasicTagIndex<ZUNPA_TAGLIB_TABLE>;

}  // namespace taglib
