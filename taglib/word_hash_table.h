// String -> entry index table of a tag library (tags, banned phrases).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace taglib {

class WordHashTable {
 public:
  // Segment and masking skip pieces longer than the longest entry.
  static constexpr bool kBoundedPieces = true;

  // Empties the table and makes room for `count` entries of `bytes` in all;
  // false when that much memory cannot be had.
  bool Reserve(size_t count, size_t bytes = 0);
  // Appends a copy of `text` as the next entry. `readable`: how many bytes
  // from text.data() may be read; with kCopySize or more, a short text is
  // copied with one fixed-size move (the bytes after it are overwritten later).
  static constexpr size_t kCopySize = 16;
  void Add(std::string_view text, size_t readable = 0);
  // Makes the entries findable, in entry order. Answers as the table of the
  // library file format does: when an entry would find no free bucket there
  // (never for honest input), it and the entries after it stay unfindable and
  // the result is false.
  bool Build();
  // Entry index whose string equals `text` byte for byte; the lowest such
  // entry for a string added twice; -1 when none.
  int Find(std::string_view text) const;

  int Count() const { return static_cast<int>(offsets_.empty() ? 0 : offsets_.size() - 1); }
  // Entry i (zero-terminated in storage).
  std::string_view Entry(int i) const {
    return {arena_.get() + offsets_[i], offsets_[i + 1] - offsets_[i] - 1};
  }
  void Clear();

 private:
  void GrowArena(size_t needed);
  bool EntryEquals(uint32_t entry, std::string_view text) const {
    uint32_t begin = offsets_[entry];
    return offsets_[entry + 1] - begin - 1 == text.size() &&
           (text.empty() || std::char_traits<char>::compare(arena_.get() + begin, text.data(), text.size()) == 0);
  }
  uint64_t FilterMask(uint64_t hash) const { return (uint64_t{1} << (hash >> 52 & 63)) | (uint64_t{1} << (hash >> 58)); }
  size_t FilterWord(uint64_t hash) const { return static_cast<size_t>((hash & slotMask_) >> filterShift_); }

  std::unique_ptr<char[]> arena_;  // every entry followed by a zero byte
  size_t arenaSize_ = 0;
  size_t arenaCapacity_ = 0;
  std::vector<uint32_t> offsets_;  // entry i spans offsets_[i] .. offsets_[i+1]-1
  std::vector<uint64_t> hashes_;   // of every entry, so that a probe touches the strings only when they agree
  // Linear probing over a power-of-two number of slots (at most half full),
  // each holding entry index + 1 (0: empty).
  std::vector<uint32_t> slots_;
  uint64_t slotMask_ = 0;
  // Two bits per entry in one word of 64 (about 16 bits per entry): a text
  // whose bits are not both set is not in the table.
  std::vector<uint64_t> filter_;
  uint32_t filterShift_ = 0;  // slot index >> filterShift_ = filter word
};

}  // namespace taglib
