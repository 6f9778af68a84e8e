#include "taglib/word_hash_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "taglib/file_hash.h"

namespace taglib {
namespace {

uint64_t Load32(const char* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

uint64_t Load64(const char* p) {
  uint64_t value;
  std::memcpy(&value, p, 8);
  return value;
}

// Spreads every input bit over the whole word (one multiplication).
uint64_t Fold(uint64_t x) {
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ull;
  return x ^ (x >> 32);
}

// Every input bit changes each output bit with even odds (two multiplications).
uint64_t Avalanche(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  return x ^ (x >> 33);
}

size_t PowerOfTwoAtLeast(size_t n) {
  size_t size = 1;
  while (size < n) size *= 2;
  return size;
}

// Texts of up to 8 bytes (most words: up to four GBK characters) are read as
// one word, in two overlapping halves when longer than 4 bytes; longer texts
// fold 8 bytes at a time. The length seeds the hash, so the overlap is no
// ambiguity.
uint64_t Mix(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ull * (n + 1);
  if (n <= 8) {
    uint64_t x = 0;
    if (n >= 4) {
      x = Load32(p) | Load32(p + n - 4) << 32;
    } else if (n > 0) {
      x = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
          static_cast<uint64_t>(static_cast<unsigned char>(p[n >> 1])) << 8 | static_cast<unsigned char>(p[n - 1]);
    }
    return Avalanche(h ^ x);
  }
  for (size_t i = 0; i + 8 < n; i += 8) h = Fold(h ^ Load64(p + i));
  return Avalanche(h ^ Load64(p + n - 8));
}

}  // namespace

bool WordHashTable::Reserve(size_t count, size_t bytes) {
  Clear();
  try {
    offsets_.reserve(count + 1);
    hashes_.reserve(count);
    offsets_.push_back(0);
    arenaCapacity_ = bytes + count + kCopySize;
    arena_ = std::make_unique_for_overwrite<char[]>(arenaCapacity_);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  return true;
}

void WordHashTable::Add(std::string_view text, size_t readable) {
  if (offsets_.empty()) offsets_.push_back(0);
  const size_t n = text.size();
  if (arenaSize_ + std::max(n + 1, kCopySize) > arenaCapacity_) GrowArena(std::max(n + 1, kCopySize));
  char* at = arena_.get() + arenaSize_;
  if (n <= kCopySize && readable >= kCopySize) {
    std::memcpy(at, text.data(), kCopySize);
  } else if (n > 0) {
    std::memcpy(at, text.data(), n);
  }
  at[n] = '\0';
  arenaSize_ += n + 1;
  offsets_.push_back(static_cast<uint32_t>(arenaSize_));
  hashes_.push_back(Mix(text));
}

void WordHashTable::GrowArena(size_t needed) {
  const size_t capacity = std::max(2 * arenaCapacity_, arenaSize_ + needed);
  std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (arenaSize_) std::memcpy(grown.get(), arena_.get(), arenaSize_);
  arena_ = std::move(grown);
  arenaCapacity_ = capacity;
}

bool WordHashTable::Build() {
  const int count = Count();
  const size_t placed = FilePlacedCount(
      count,
      [](const void* table, size_t i) {
        return FileWordHash(static_cast<const WordHashTable*>(table)->Entry(static_cast<int>(i)));
      },
      this);

  slots_.assign(PowerOfTwoAtLeast(2 * placed + 2), 0);
  slotMask_ = slots_.size() - 1;
  // About 16 filter bits per entry; a filter word covers a run of slots.
  const size_t filterWords = PowerOfTwoAtLeast(placed / 4 + 1);
  filter_.assign(filterWords, 0);
  filterShift_ = 0;
  while ((slots_.size() >> filterShift_) > filterWords) ++filterShift_;

  // Entries go in in entry order, each at the first free slot from its home:
  // an entry equal to an earlier one lands after it on the same run of slots,
  // so `Find` meets the earlier one first and no strings are compared here.
  // The free slots are found in a bit per slot (a small array that stays in
  // the processor's cache), so the slots themselves are only written.
  std::vector<uint64_t> used((slots_.size() + 63) / 64, 0);
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < placed; ++i) {
    if (i + kAhead < placed) __builtin_prefetch(&filter_[FilterWord(hashes_[i + kAhead])], 1);
    const uint64_t hash = hashes_[i];
    filter_[FilterWord(hash)] |= FilterMask(hash);
    uint64_t at = hash & slotMask_;
    if (const uint64_t freeAfter = ~used[at / 64] >> (at % 64)) {
      at += std::countr_zero(freeAfter);  // in the same word
    } else {
      do at = (at + 1) & slotMask_;
      while (used[at / 64] >> (at % 64) & 1);
    }
    used[at / 64] |= uint64_t{1} << (at % 64);
    slots_[at] = static_cast<uint32_t>(i + 1);
  }
  return placed == static_cast<size_t>(count);
}

int WordHashTable::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  const uint64_t hash = Mix(text);
  const uint64_t mask = FilterMask(hash);
  if ((filter_[FilterWord(hash)] & mask) != mask) return -1;
  for (uint64_t at = hash & slotMask_;; at = (at + 1) & slotMask_) {
    const uint32_t slot = slots_[at];
    if (slot == 0) return -1;
    if (hashes_[slot - 1] == hash && EntryEquals(slot - 1, text)) return static_cast<int>(slot - 1);
  }
}

void WordHashTable::Clear() {
  arena_.reset();
  arenaSize_ = arenaCapacity_ = 0;
  std::vector<uint32_t>().swap(offsets_);
  std::vector<uint32_t>().swap(slots_);
  std::vector<uint64_t>().swap(hashes_);
  std::vector<uint64_t>().swap(filter_);
  slotMask_ = 0;
}

}  // namespace taglib
