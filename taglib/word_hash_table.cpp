#include "taglib/word_hash_table.h"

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

size_t PowerOfTwoAtLeast(size_t n) {
  size_t size = 1;
  while (size < n) size *= 2;
  return size;
}

}  // namespace

// Two multiply-and-fold rounds over two words read from the text (short texts,
// most words, are read in overlapping pieces; longer ones fold 8 bytes at a time).
uint64_t WordHashTable::Mix(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t seed = 0x9E3779B97F4A7C15ull ^ n;
  uint64_t a = 0, b = 0;
  if (n >= 4 && n <= 16) {
    const size_t half = (n >> 3) << 2;  // 0 for 4..7 bytes, 4 for 8..16
    a = Load32(p) << 32 | Load32(p + half);
    b = Load32(p + n - 4) << 32 | Load32(p + n - 4 - half);
  } else if (n > 0 && n < 4) {
    a = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
        static_cast<uint64_t>(static_cast<unsigned char>(p[n >> 1])) << 8 | static_cast<unsigned char>(p[n - 1]);
  } else if (n > 16) {
    for (size_t i = 0; i + 8 < n; i += 8) seed = Fold(seed ^ Load64(p + i));
    a = Load64(p + n - 8);
  }
  return Fold(Fold(seed ^ a) ^ b);
}

bool WordHashTable::Reserve(size_t count, size_t bytes) {
  Clear();
  try {
    offsets_.reserve(count + 1);
    arena_.reserve(bytes + count);
    offsets_.push_back(0);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  return true;
}

void WordHashTable::Add(std::string_view text) {
  if (offsets_.empty()) offsets_.push_back(0);
  arena_.append(text);
  arena_.push_back('\0');
  offsets_.push_back(static_cast<uint32_t>(arena_.size()));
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
  // The slots and filter words of the entries a little ahead are fetched
  // early, since each insertion lands at a random place.
  constexpr size_t kAhead = 16;
  std::vector<uint64_t> hashes(placed);
  checks_.resize(placed);
  for (size_t i = 0; i < placed; ++i) {
    hashes[i] = Mix(Entry(static_cast<int>(i)));
    checks_[i] = static_cast<uint32_t>(hashes[i] >> 32);
  }
  for (size_t i = 0; i < placed; ++i) {
    if (i + kAhead < placed) {
      __builtin_prefetch(&slots_[hashes[i + kAhead] & slotMask_], 1);
      __builtin_prefetch(&filter_[FilterWord(hashes[i + kAhead])], 1);
    }
    const uint64_t hash = hashes[i];
    uint64_t at = hash & slotMask_;
    while (slots_[at] != 0) at = (at + 1) & slotMask_;
    slots_[at] = static_cast<uint32_t>(i + 1);
    filter_[FilterWord(hash)] |= FilterMask(hash);
  }
  return placed == static_cast<size_t>(count);
}

int WordHashTable::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  const uint64_t hash = Mix(text);
  const uint64_t mask = FilterMask(hash);
  if ((filter_[FilterWord(hash)] & mask) != mask) return -1;
  const uint32_t check = static_cast<uint32_t>(hash >> 32);
  for (uint64_t at = hash & slotMask_;; at = (at + 1) & slotMask_) {
    const uint32_t slot = slots_[at];
    if (slot == 0) return -1;
    if (checks_[slot - 1] == check && EntryEquals(slot - 1, text)) return static_cast<int>(slot - 1);
  }
}

void WordHashTable::Clear() {
  std::string().swap(arena_);
  std::vector<uint32_t>().swap(offsets_);
  std::vector<uint32_t>().swap(slots_);
  std::vector<uint32_t>().swap(checks_);
  std::vector<uint64_t>().swap(filter_);
  slotMask_ = 0;
}

}  // namespace taglib
