// String -> entry index table of a tag library (tags, banned phrases).
#pragma once

#include <bit>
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

  // Empties the table and makes room for `count` entries; false when that
  // much memory cannot be had. With `kept`, every entry added is a piece of
  // it and is referred to where it lies (`kept` must stay in place, unchanged,
  // while the table is used); without, entries are copied into the table.
  bool Reserve(size_t count, std::string_view kept = {});
  // Appends `text` as the next entry.
  // Always inlined: a library's reading loop calls it for every tag.
  [[gnu::always_inline]] void Add(std::string_view text) {
    const size_t n = text.size();
    if (count_ == entryCapacity_ || (!kept_ && arenaSize_ + n > arenaCapacity_)) Grow(n);
    size_t start;
    if (kept_) {
      start = static_cast<size_t>(text.data() - base_);
    } else {
      start = arenaSize_;
      if (n > 0) std::memcpy(arena_.get() + start, text.data(), n);
      arenaSize_ += n;
    }
    places_[count_] = {static_cast<uint32_t>(start), static_cast<uint32_t>(n)};
    if (placing_) {
      // Its filter word and slot are asked for now and written kAhead entries later.
      const uint64_t hash = WordHash(text);
      __builtin_prefetch(&filter_[FilterWord(hash)], 1);
      __builtin_prefetch(&slots_[hash & slotMask_], 1);
      uint64_t& pending = pending_[count_ % kAhead];
      if (count_ >= kAhead) Place(pending, count_ - kAhead);
      pending = hash;
    }
    ++count_;
  }
  // Makes the entries findable, in entry order. Answers as the table of the
  // library file format does: when an entry would find no free bucket there
  // (never for honest input), it and the entries after it stay unfindable and
  // the result is false.
  bool Build();
  // Entry index whose string equals `text` byte for byte; the lowest such
  // entry for a string added twice; -1 when none (always before Build).
  int Find(std::string_view text) const;

  int Count() const { return static_cast<int>(count_); }
  std::string_view Entry(int i) const { return {base_ + places_[i].start, places_[i].length}; }
  void Clear();

 private:
  struct TextPlace {
    uint32_t start;  // from base_
    uint32_t length;
  };
  // Room for one more entry and `bytes` more copied text.
  void Grow(size_t bytes);
  // Empty slots, filter and free-slot bits for `count` entries.
  void MakeSlots(size_t count);
  // Ends placing: the table is findable; returns allPlaced.
  bool Finish(bool allPlaced);
  // Puts entry `entry` at the first free slot from its home. In entry order,
  // an entry equal to an earlier one lands after it on the same run of slots,
  // so `Find` meets the earlier one first and no strings are compared here.
  // The free slots are found in a bit per slot (a small array that stays in
  // the processor's cache), so the slots themselves are only written.
  void Place(uint64_t hash, size_t entry) {
    uint64_t* const used = used_.get();
    filter_[FilterWord(hash)] |= FilterMask(hash);
    uint64_t at = hash & slotMask_;
    if (const uint64_t freeFrom = ~used[at / 64] >> (at % 64)) {
      at += std::countr_zero(freeFrom);  // in the same word
    } else {
      do at = (at + 1) & slotMask_;
      while (used[at / 64] >> (at % 64) & 1);
    }
    used[at / 64] |= uint64_t{1} << (at % 64);
    slots_[at] = SlotCheck(hash) | static_cast<uint32_t>(entry + 1);
  }
  bool EntryEquals(size_t entry, std::string_view text) const {
    const TextPlace& place = places_[entry];
    return place.length == text.size() &&
           (text.empty() || std::char_traits<char>::compare(base_ + place.start, text.data(), text.size()) == 0);
  }
  uint64_t FilterMask(uint64_t hash) const { return (uint64_t{1} << (hash >> 52 & 63)) | (uint64_t{1} << (hash >> 58)); }
  size_t FilterWord(uint64_t hash) const { return static_cast<size_t>((hash & slotMask_) >> filterShift_); }

  // Entries are appended to arrays reserved for them (one check for room per
  // entry; they grow only when more is added than was reserved).
  size_t count_ = 0;
  size_t entryCapacity_ = 0;
  std::unique_ptr<TextPlace[]> places_;  // where each entry's text is
  const char* base_ = nullptr;           // the kept text, or arena_
  bool kept_ = false;
  std::unique_ptr<char[]> arena_;        // copied entries, one after another
  size_t arenaSize_ = 0;
  size_t arenaCapacity_ = 0;
  // Linear probing over a power-of-two number of slots (at most half full).
  // A slot holds entry index + 1 (0: empty) in its low bits and
  // high bits of the entry's hash above them, so that a probe reads the text
  // only when those agree.
  std::unique_ptr<uint32_t[]> slots_;
  std::unique_ptr<uint64_t[]> used_;  // a bit per slot, while entries are placed
  uint64_t slotMask_ = 0;
  uint32_t entryBits_ = 0;  // slot bits that hold the entry index + 1
  uint32_t SlotCheck(uint64_t hash) const { return static_cast<uint32_t>(hash >> 32) >> entryBits_ << entryBits_; }
  // Two bits per entry in one word of 64 (about 8 bits per entry): a text
  // whose bits are not both set is not in the table.
  std::unique_ptr<uint64_t[]> filter_;
  uint32_t filterShift_ = 0;  // slot index >> filterShift_ = filter word
  bool findable_ = false;  // Build has run
  // When the format's table places the reserved number of entries whatever
  // their hashes, Add places them as they come, kAhead entries behind.
  static constexpr size_t kAhead = 16;
  size_t placingCount_ = 0;  // the reserved count the slots were made for
  bool placing_ = false;
  uint64_t pending_[kAhead];  // hashes of the last kAhead entries added, not yet placed
};

}  // namespace taglib
