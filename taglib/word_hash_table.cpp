#include "taglib/word_hash_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "taglib/file_hash.h"

namespace taglib {
namespace {

size_t PowerOfTwoAtLeast(size_t n) {
  size_t size = 1;
  while (size < n) size *= 2;
  return size;
}

}  // namespace

bool WordHashTable::Reserve(size_t count, size_t bytes) {
  Clear();
  try {
    offsets_ = std::make_unique_for_overwrite<uint32_t[]>(count + 1);
    hashes_ = std::make_unique_for_overwrite<uint64_t[]>(count);
    arena_ = std::make_unique_for_overwrite<char[]>(bytes + count + kCopySize);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  offsets_[0] = 0;
  entryCapacity_ = count;
  arenaCapacity_ = bytes + count + kCopySize;
  return true;
}

void WordHashTable::Grow(size_t bytes) {
  if (count_ == entryCapacity_) {
    const size_t capacity = std::max<size_t>(2 * entryCapacity_, 8);
    std::unique_ptr<uint32_t[]> offsets = std::make_unique_for_overwrite<uint32_t[]>(capacity + 1);
    std::unique_ptr<uint64_t[]> hashes = std::make_unique_for_overwrite<uint64_t[]>(capacity);
    offsets[0] = 0;
    if (count_) {
      std::memcpy(offsets.get(), offsets_.get(), (count_ + 1) * sizeof offsets[0]);
      std::memcpy(hashes.get(), hashes_.get(), count_ * sizeof hashes[0]);
    }
    offsets_ = std::move(offsets);
    hashes_ = std::move(hashes);
    entryCapacity_ = capacity;
  }
  if (arenaSize_ + bytes > arenaCapacity_) {
    const size_t capacity = std::max(2 * arenaCapacity_, arenaSize_ + bytes);
    std::unique_ptr<char[]> arena = std::make_unique_for_overwrite<char[]>(capacity);
    if (arenaSize_) std::memcpy(arena.get(), arena_.get(), arenaSize_);
    arena_ = std::move(arena);
    arenaCapacity_ = capacity;
  }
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
    if (i + kAhead < placed) {
      __builtin_prefetch(&filter_[FilterWord(hashes_[i + kAhead])], 1);
      __builtin_prefetch(&slots_[hashes_[i + kAhead] & slotMask_], 1);
    }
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
  const uint64_t hash = WordHash(text);
  const uint64_t mask = FilterMask(hash);
  if ((filter_[FilterWord(hash)] & mask) != mask) return -1;
  for (uint64_t at = hash & slotMask_;; at = (at + 1) & slotMask_) {
    const uint32_t slot = slots_[at];
    if (slot == 0) return -1;
    if (hashes_[slot - 1] == hash && EntryEquals(slot - 1, text)) return static_cast<int>(slot - 1);
  }
}

void WordHashTable::Clear() {
  offsets_.reset();
  hashes_.reset();
  arena_.reset();
  count_ = entryCapacity_ = arenaSize_ = arenaCapacity_ = 0;
  std::vector<uint32_t>().swap(slots_);
  std::vector<uint64_t>().swap(filter_);
  slotMask_ = 0;
}

}  // namespace taglib
