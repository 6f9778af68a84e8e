// String -> entry index table of a tag library (tags, banned phrases).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace taglib {

// The word table's hash. Texts of up to 8 bytes (most words: up to four GBK
// characters) are read as one word, in two overlapping halves when longer than
// 4 bytes; longer texts fold 8 bytes at a time. The length seeds the hash, so
// the overlap is no ambiguity. Each step spreads every input bit over the
// whole word.
inline uint64_t WordHash(std::string_view text) {
  const auto load32 = [](const char* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return uint64_t{value};
  };
  const auto fold = [](uint64_t x) {  // one multiplication
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    return x ^ (x >> 32);
  };
  const auto avalanche = [](uint64_t x) {  // two: every input bit changes each output bit with even odds
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    return x ^ (x >> 33);
  };
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ull * (n + 1);
  if (n <= 8) {
    uint64_t x = 0;
    if (n >= 4) {
      x = load32(p) | load32(p + n - 4) << 32;
    } else if (n > 0) {
      x = uint64_t{static_cast<unsigned char>(p[0])} << 16 | uint64_t{static_cast<unsigned char>(p[n >> 1])} << 8 |
          static_cast<unsigned char>(p[n - 1]);
    }
    return avalanche(h ^ x);
  }
  for (size_t i = 0; i + 8 < n; i += 8) h = fold(h ^ (load32(p + i) | load32(p + i + 4) << 32));
  return avalanche(h ^ (load32(p + n - 8) | load32(p + n - 4) << 32));
}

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
  // Always inlined: a library's reading loop calls it for every tag.
  static constexpr size_t kCopySize = 16;
  [[gnu::always_inline]] void Add(std::string_view text, size_t readable = 0) {
    const size_t n = text.size();
    if (count_ == entryCapacity_ || arenaSize_ + n + kCopySize > arenaCapacity_) Grow(n + kCopySize);
    char* at = arena_.get() + arenaSize_;
    if (n <= kCopySize && readable >= kCopySize) {
      std::memcpy(at, text.data(), kCopySize);
    } else if (n > 0) {
      std::memcpy(at, text.data(), n);
    }
    at[n] = '\0';
    arenaSize_ += n + 1;
    hashes_[count_] = WordHash(text);
    offsets_[++count_] = static_cast<uint32_t>(arenaSize_);
  }
  // Makes the entries findable, in entry order. Answers as the table of the
  // library file format does: when an entry would find no free bucket there
  // (never for honest input), it and the entries after it stay unfindable and
  // the result is false.
  bool Build();
  // Entry index whose string equals `text` byte for byte; the lowest such
  // entry for a string added twice; -1 when none.
  int Find(std::string_view text) const;

  int Count() const { return static_cast<int>(count_); }
  // Entry i (zero-terminated in storage).
  std::string_view Entry(int i) const {
    return {arena_.get() + offsets_[i], offsets_[i + 1] - offsets_[i] - 1};
  }
  void Clear();

 private:
  // Room for one more entry and `bytes` more text.
  void Grow(size_t bytes);
  bool EntryEquals(uint32_t entry, std::string_view text) const {
    uint32_t begin = offsets_[entry];
    return offsets_[entry + 1] - begin - 1 == text.size() &&
           (text.empty() || std::char_traits<char>::compare(arena_.get() + begin, text.data(), text.size()) == 0);
  }
  uint64_t FilterMask(uint64_t hash) const { return (uint64_t{1} << (hash >> 52 & 63)) | (uint64_t{1} << (hash >> 58)); }
  size_t FilterWord(uint64_t hash) const { return static_cast<size_t>((hash & slotMask_) >> filterShift_); }

  // Entries are appended to arrays reserved for them (one check for room per
  // entry; they grow only when more is added than was reserved).
  size_t count_ = 0;
  size_t entryCapacity_ = 0;
  std::unique_ptr<uint32_t[]> offsets_;  // entry i spans offsets_[i] .. offsets_[i+1]-1 (count_ + 1 of them)
  std::unique_ptr<uint64_t[]> hashes_;   // WordHash of every entry: a probe touches the strings only when they agree
  std::unique_ptr<char[]> arena_;        // every entry followed by a zero byte
  size_t arenaSize_ = 0;
  size_t arenaCapacity_ = 0;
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
