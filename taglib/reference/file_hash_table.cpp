/*
 * Maps strings to entry indices. Reserve and Add copy each entry into one arena, each followed by
 * a zero byte, and record its start in an offset list. Build then hashes every entry into
 * open-addressed buckets and sets the entry's bit in a filter. Find rejects a text by the filter
 * before walking the same probe sequence. Build must follow the last Add, because Add does not
 * touch the buckets.
 */
#include "taglib/reference/file_hash_table.h"

#include "taglib/file_hash.h"

#include <climits>
#include <cstring>
#include <new>

namespace taglib {

bool FileHashTable::Reserve(size_t count, std::string_view kept) {
  Clear();
  try {
    offsets_.reserve(count + 1);
    arena_.reserve(kept.size() + count);
    offsets_.push_back(0);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  return true;
}

void FileHashTable::Add(std::string_view text) {
  // Lets Add run without Reserve: offsets_ must begin with the 0 that starts entry 0.
  if (offsets_.empty()) offsets_.push_back(0);
  arena_.append(text);
  arena_.push_back('\0');
  offsets_.push_back(static_cast<uint32_t>(arena_.size()));
}

uint32_t FileHashTable::Probe(int32_t h, uint32_t step) const {
  const uint32_t size = static_cast<uint32_t>(buckets_.size());
  // Usual case: h is a bucket already and the sum stays positive; one
  // subtraction instead of a division.
  if (h >= 0 && static_cast<uint64_t>(h) + step <= INT32_MAX) {
    uint32_t sum = static_cast<uint32_t>(h) + step;
    if (sum >= size) sum -= size;
    // One subtraction is enough when h is already below the bucket count. A positive raw hash can
    // still lie far above it, hence the modulo fallback.
    return sum < size ? sum : sum % size;
  }
  // A negative raw hash, or a sum past INT32_MAX, wraps as 32-bit and takes its magnitude: h = -5
  // with step 1 gives -4, bucket 4.
  int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(h) + step);
  uint32_t magnitude = sum < 0 ? 0u - static_cast<uint32_t>(sum) : static_cast<uint32_t>(sum);
  return magnitude % static_cast<uint32_t>(buckets_.size());
}

template <typename Stop>
bool FileHashTable::WalkProbes(int32_t hash, Stop&& stop) const {
  constexpr int kBatch = 8;
  uint32_t positions[kBatch];
  const uint64_t limit = ProbeLimit();
  int32_t h = hash;
  for (uint64_t step = 1; step <= limit;) {
    int count = 0;
    for (; count < kBatch && step + count <= limit; ++count) {
      h = static_cast<int32_t>(Probe(h, static_cast<uint32_t>(step + count)));
      positions[count] = static_cast<uint32_t>(h);
      __builtin_prefetch(&buckets_[positions[count]]);
    }
    for (int k = 0; k < count; ++k)
      if (stop(positions[k])) return true;
    step += count;
  }
  return false;
}

bool FileHashTable::Build() {
  int count = Count();
  buckets_.assign(4 * static_cast<size_t>(count), Bucket{-1, 0});
  // About 8 filter bits per entry, a power of two from 64 to 2^30.
  uint32_t bits = 6;
  while (bits < 30 && (uint64_t{1} << bits) < 8 * static_cast<uint64_t>(count)) ++bits;
  // For 100 entries, the 800 wanted bits round up to 2^10, so the filter keeps the top 10 bits of
  // the mixed hash in 16 words.
  filterShift_ = 32 - bits;
  filter_.assign((size_t{1} << bits) / 64, 0);
  for (int i = 0; i < count; ++i) {
    const int32_t hash = FileWordHash(Entry(i));
    const uint32_t bit = FilterBit(hash);
    filter_[bit / 64] |= uint64_t{1} << (bit % 64);
    // Entries take the first empty bucket of their sequence, in entry order. A repeated string's
    // later copy therefore lies further along, and Find meets the lowest entry first.
    bool placed = WalkProbes(hash, [&](uint32_t bucket) {
      if (buckets_[bucket].entry != -1) return false;
      buckets_[bucket] = Bucket{i, hash};
      return true;
    });
    if (!placed) return false;
  }
  return true;
}

int FileHashTable::Find(std::string_view text) const {
  if (buckets_.empty()) return -1;
  const int32_t hash = FileWordHash(text);
  const uint32_t bit = FilterBit(hash);
  if (!(filter_[bit / 64] >> (bit % 64) & 1)) return -1;
  int result = -1;
  WalkProbes(hash, [&](uint32_t position) {
    const Bucket& bucket = buckets_[position];
    // An empty bucket ends the search: Build fills the first empty bucket on a sequence, so a
    // present entry always lies before it.
    if (bucket.entry == -1) return true;
    if (bucket.hash != hash) return false;
    uint32_t begin = offsets_[bucket.entry];
    uint32_t size = offsets_[bucket.entry + 1] - begin - 1;
    if (size != text.size() || std::memcmp(arena_.data() + begin, text.data(), size) != 0) return false;
    result = bucket.entry;
    return true;
  });
  return result;
}

void FileHashTable::Clear() {
  // Swapping with empty containers frees their capacity, which clear() would keep.
  std::string().swap(arena_);
  std::vector<uint32_t>().swap(offsets_);
  std::vector<Bucket>().swap(buckets_);
  std::vector<uint64_t>().swap(filter_);
}

}  // namespace taglib
