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
  // At least a word of free-slot bits (below).
  const size_t slotCount = std::max<size_t>(PowerOfTwoAtLeast(2 * count + 2), 64);
  slots_ = std::make_unique<uint32_t[]>(slotCount);
  slotMask_ = slotCount - 1;
  entryBits_ = static_cast<uint32_t>(std::bit_width(count));
  // About 8 filter bits per entry; a filter word covers a run of slots.
  const size_t filterWords = PowerOfTwoAtLeast(count / 8 + 1);
  filter_ = std::make_unique<uint64_t[]>(filterWords);
  filterShift_ = 0;
  while ((slotCount >> filterShift_) > filterWords) ++filterShift_;

  // Entries go in in entry order, each at the first free slot from its home:
  // an entry equal to an earlier one lands after it on the same run of slots,
  // so `Find` meets the earlier one first and no strings are compared here.
  // The free slots are found in a bit per slot (a small array that stays in
  // the processor's cache), so the slots themselves are only written.
  std::vector<uint64_t> usedBits(slotCount / 64, 0);
  // Locals: the stores below could otherwise alias the members.
  uint64_t* used = usedBits.data();
  uint32_t* slots = slots_.get();
  uint64_t* filter = filter_.get();
  const uint64_t* hashes = hashes_.get();
  const uint64_t mask = slotMask_;
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      __builtin_prefetch(&filter[FilterWord(hashes[i + kAhead])], 1);
      __builtin_prefetch(&slots[hashes[i + kAhead] & mask], 1);
    }
    const uint64_t hash = hashes[i];
    filter[FilterWord(hash)] |= FilterMask(hash);
    uint64_t at = hash & mask;
    if (const uint64_t freeFrom = ~used[at / 64] >> (at % 64)) {
      at += std::countr_zero(freeFrom);  // in the same word
    } else {
      do at = (at + 1) & mask;
      while (used[at / 64] >> (at % 64) & 1);
    }
    used[at / 64] |= uint64_t{1} << (at % 64);
    slots[at] = SlotCheck(hash) | static_cast<uint32_t>(i + 1);
  }
  findable_ = true;
}

int WordHashTable::Find(std::string_view text) const {
  if (!findable_) return -1;
  const uint64_t hash = WordHash(text);
  const uint64_t mask = FilterMask(hash);
  if ((filter_[FilterWord(hash)] & mask) != mask) return -1;
  const uint32_t check = SlotCheck(hash);
  const uint32_t entryMask = (uint32_t{1} << entryBits_) - 1;
  for (uint64_t at = hash & slotMask_;; at = (at + 1) & slotMask_) {
    const uint32_t slot = slots_[at];
    if (slot == 0) return -1;
    const size_t entry = (slot & entryMask) - 1;
    if ((slot & ~entryMask) == check && EntryEquals(entry, text)) return static_cast<int>(entry);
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
  entryBits_ = filterShift_ = 0;
}

}  // namespace taglib
