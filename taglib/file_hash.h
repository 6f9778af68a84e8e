// The word hash of the library file format and the probe sequence of its
// table (4 buckets per entry): what decides whether a table of the format can
// hold every entry.
#pragma once

#include <cstdint>
#include <string_view>

namespace taglib {

// Bytes as signed 8-bit values, from the last byte to the first,
// h = s[k] + 8 * h, 32-bit wrap-around; the empty text hashes to 0.
int32_t FileWordHash(std::string_view text);

// Next bucket of the probe sequence: |h + step| mod buckets (magnitude of the
// 32-bit sum taken as unsigned). The first probe of a hash h is step 1.
inline uint32_t FileProbe(int32_t h, uint32_t step, uint32_t buckets) {
  int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(h) + step);
  uint32_t magnitude = sum < 0 ? 0u - static_cast<uint32_t>(sum) : static_cast<uint32_t>(sum);
  return magnitude % buckets;
}

// How many steps a probe sequence may take before it is given up (the
// sequence need not reach every bucket).
inline uint64_t FileProbeLimit(uint64_t buckets) { return 2 * buckets + 8; }

// True when the format's table places `count` entries whatever their hashes.
bool FilePlacesAny(size_t count);

// How many entries, in order, the format's table places when its entries have
// these hashes: it stops at the first entry whose probe sequence finds no
// free bucket (all of them for any honest library).
// `hashOf(i)` gives entry i's FileWordHash; it is asked only when the count
// alone cannot decide.
size_t FilePlacedCount(size_t count, int32_t (*hashOf)(const void* context, size_t i), const void* context);

// Distinct values of the triangular numbers j(j+1)/2 modulo m: the number of
// buckets a probe sequence of a table with m buckets can reach.
uint64_t TriangularResidues(uint64_t m);

}  // namespace taglib
