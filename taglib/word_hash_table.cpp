#include "taglib/word_hash_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "taglib/file_hash.h"

namespace taglib {
namespace {

size_t PowerOfTwoAtLeast(size_t n) {
  size_t size = 1;
  while (size < n) size *= 2;
  return size;
}

}  // namespace

bool WordHashTable::Reserve(size_t count, std::string_view kept) {
  Clear();
  // Entries are found by 32-bit positions in the kept text.
  kept_ = kept.data() != nullptr && kept.size() <= UINT32_MAX;
  try {
    places_ = std::make_unique_for_overwrite<TextPlace[]>(count);
    hashes_ = std::make_unique_for_overwrite<uint64_t[]>(count);
    entryCapacity_ = count;
    if (!kept_) {
      arena_ = std::make_unique_for_overwrite<char[]>(kept.size());
      arenaCapacity_ = kept.size();
    }
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  base_ = kept_ ? kept.data() : arena_.get();
  return true;
}

void WordHashTable::Grow(size_t bytes) {
  if (count_ == entryCapacity_) {
    const size_t capacity = std::max<size_t>(2 * entryCapacity_, 8);
    std::unique_ptr<TextPlace[]> places = std::make_unique_for_overwrite<TextPlace[]>(capacity);
    std::unique_ptr<uint64_t[]> hashes = std::make_unique_for_overwrite<uint64_t[]>(capacity);
    if (count_) {
      std::memcpy(places.get(), places_.get(), count_ * sizeof places[0]);
      std::memcpy(hashes.get(), hashes_.get(), count_ * sizeof hashes[0]);
    }
    places_ = std::move(places);
    hashes_ = std::move(hashes);
    entryCapacity_ = capacity;
  }
  if (!kept_ && arenaSize_ + bytes > arenaCapacity_) {
    const size_t capacity = std::max(2 * arenaCapacity_, arenaSize_ + bytes);
    std::unique_ptr<char[]> arena = std::make_unique_for_overwrite<char[]>(capacity);
    if (arenaSize_) std::memcpy(arena.get(), arena_.get(), arenaSize_);
    arena_ = std::move(arena);
    arenaCapacity_ = capacity;
    base_ = arena_.get();
  }
}

bool WordHashTable::Build() {
  const size_t placed = FilePlacedCount(
      count_,
      [](const void* table, size_t i) {
        return FileWordHash(static_cast<const WordHashTable*>(table)->Entry(static_cast<int>(i)));
      },
      this);
  PlaceEntries(placed);
  return placed == count_;
}

void WordHashTable::PlaceEntries(size_t count) {
  const size_t slotCount = PowerOfTwoAtLeast(count + count / 4 + 2);
  slots_ = std::make_unique<uint64_t[]>(slotCount);
  slotMask_ = slotCount - 1;
  // About 16 filter bits per entry; a filter word covers a run of slots.
  const size_t filterWords = PowerOfTwoAtLeast(count / 4 + 1);
  filter_ = std::make_unique<uint64_t[]>(filterWords);
  filterShift_ = 0;
  while ((slotCount >> filterShift_) > filterWords) ++filterShift_;

  // Entries go in in entry order, each at the first free slot from its home:
  // an entry equal to an earlier one lands after it on the same run of slots,
  // so `Find` meets the earlier one first and no strings are compared here.
  // The free slots are found in a bit per slot (a small array that stays in
  // the processor's cache), so the slots themselves are only written.
  std::vector<uint64_t> used((slotCount + 63) / 64, 0);
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      __builtin_prefetch(&filter_[FilterWord(hashes_[i + kAhead])], 1);
      __builtin_prefetch(&slots_[hashes_[i + kAhead] & slotMask_], 1);
    }
    const uint64_t hash = hashes_[i];
    filter_[FilterWord(hash)] |= FilterMask(hash);
    uint64_t at = hash & slotMask_;
    if (const uint64_t freeFrom = ~used[at / 64] >> (at % 64)) {
      at += std::countr_zero(freeFrom);  // in the same word
    } else {
      do at = (at + 1) & slotMask_;
      while (used[at / 64] >> (at % 64) & 1);
    }
    used[at / 64] |= uint64_t{1} << (at % 64);
    slots_[at] = (hash & kCheckBits) | (i + 1);
  }
  findable_ = true;
}

int WordHashTable::Find(std::string_view text) const {
  if (!findable_) return -1;
  const uint64_t hash = WordHash(text);
  const uint64_t mask = FilterMask(hash);
  if ((filter_[FilterWord(hash)] & mask) != mask) return -1;
  for (uint64_t at = hash & slotMask_;; at = (at + 1) & slotMask_) {
    const uint64_t slot = slots_[at];
    if (slot == 0) return -1;
    const size_t entry = static_cast<size_t>(slot & ~kCheckBits) - 1;
    if (((slot ^ hash) & kCheckBits) == 0 && EntryEquals(entry, text)) return static_cast<int>(entry);
  }
}

void WordHashTable::Clear() {
  places_.reset();
  hashes_.reset();
  arena_.reset();
  slots_.reset();
  filter_.reset();
  base_ = nullptr;
  kept_ = findable_ = false;
  count_ = entryCapacity_ = arenaSize_ = arenaCapacity_ = 0;
  slotMask_ = 0;
  filterShift_ = 0;
}

}  // namespace taglib
