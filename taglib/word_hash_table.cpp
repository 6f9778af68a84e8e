/*
 * Stores string entries and answers which entry index a text has. Add appends each entry, either
 * copied into an arena or referred to where it lies in a kept text. Build then puts the entries
 * into linear-probing slots and a bit filter, and only after that does Find answer. When
 * FilePlacesAny accepts the reserved count, Add places entries as they arrive, kAhead behind, and
 * Build places only the trailing ones. Otherwise Build asks FilePlacedCount how many entries the
 * file format's table would place and places exactly that many. Clear returns the table to its
 * empty state.
 */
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
    entryCapacity_ = count;
    // Whatever their hashes, the format's table would place them all: Add
    // can place each entry as it comes.
    if (FilePlacesAny(count)) {
      MakeSlots(count);
      placingCount_ = count;
      placing_ = true;
    }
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
    if (count_) std::memcpy(places.get(), places_.get(), count_ * sizeof places[0]);
    places_ = std::move(places);
    entryCapacity_ = capacity;
    // The slots were sized for the reserved count, so early placing stops and Build places every
    // entry again.
    placing_ = false;  // more entries than the slots were made for: Build places them all
  }
  if (!kept_ && arenaSize_ + bytes > arenaCapacity_) {
    // The arena doubles, or grows to exactly what is needed when doubling falls short.
    const size_t capacity = std::max(2 * arenaCapacity_, arenaSize_ + bytes);
    std::unique_ptr<char[]> arena = std::make_unique_for_overwrite<char[]>(capacity);
    if (arenaSize_) std::memcpy(arena.get(), arena_.get(), arenaSize_);
    arena_ = std::move(arena);
    arenaCapacity_ = capacity;
    base_ = arena_.get();
  }
}

bool WordHashTable::Build() {
  if (placing_ && count_ == placingCount_) {
    // The last kAhead entries are still pending. For example, with count_ 20, entries 4 to 19 are
    // placed here from pending_[i % 16].
    for (size_t i = count_ > kAhead ? count_ - kAhead : 0; i < count_; ++i) Place(pending_[i % kAhead], i);
  } else {
    const size_t placed = FilePlacedCount(
        count_,
        [](const void* table, size_t i) {
          return FileWordHash(static_cast<const WordHashTable*>(table)->Entry(static_cast<int>(i)));
        },
        this);
    MakeSlots(placed);
    // Slots are placed by WordHash, while the count comes from FileWordHash, the format's own
    // hash.
    for (size_t i = 0; i < placed; ++i) Place(WordHash(Entry(static_cast<int>(i))), i);
    // Entries from `placed` onward stay unfindable.
    if (placed != count_) return Finish(false);
  }
  return Finish(true);
}

bool WordHashTable::Finish(bool allPlaced) {
  placing_ = false;
  // The free-slot bits are needed only while placing.
  used_.reset();
  findable_ = true;
  return allPlaced;
}

void WordHashTable::MakeSlots(size_t count) {
  // At least a word of free-slot bits.
  const size_t slotCount = std::max<size_t>(PowerOfTwoAtLeast(2 * count + 2), 64);
  slots_ = std::make_unique<uint32_t[]>(slotCount);
  used_ = std::make_unique<uint64_t[]>(slotCount / 64);
  slotMask_ = slotCount - 1;
  entryBits_ = static_cast<uint32_t>(std::bit_width(count));
  // About 8 filter bits per entry; a filter word covers a run of slots.
  const size_t filterWords = PowerOfTwoAtLeast(count / 8 + 1);
  filter_ = std::make_unique<uint64_t[]>(filterWords);
  filterShift_ = 0;
  while ((slotCount >> filterShift_) > filterWords) ++filterShift_;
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
    // An empty slot ends the probe. Since at most half the slots are used, one is always met.
    if (slot == 0) return -1;
    const size_t entry = (slot & entryMask) - 1;
    if ((slot & ~entryMask) == check && EntryEquals(entry, text)) return static_cast<int>(entry);
  }
}

void WordHashTable::Clear() {
  places_.reset();
  arena_.reset();
  slots_.reset();
  used_.reset();
  filter_.reset();
  base_ = nullptr;
  kept_ = findable_ = placing_ = false;
  count_ = entryCapacity_ = arenaSize_ = arenaCapacity_ = placingCount_ = 0;
  slotMask_ = 0;
  entryBits_ = filterShift_ = 0;
}

}  // namespace taglib
