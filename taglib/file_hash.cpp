#include "taglib/file_hash.h"

#include <vector>

namespace taglib {
namespace {

// Squares modulo an odd prime power p^k, zero included.
uint64_t SquaresModOddPrimePower(uint64_t p, int k) {
  uint64_t power = 1;
  for (int i = 0; i <= k; ++i) power *= p;  // p^(k+1)
  return k % 2 == 0 ? (power + p + 2) / (2 * (p + 1)) : (power + 2 * p + 1) / (2 * (p + 1));
}

}  // namespace

int32_t FileWordHash(std::string_view text) {
  if (text.empty()) return 0;
  size_t n = text.size();
  uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[n - 1])));
  for (size_t k = n - 1; k-- > 0;)
    h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[k]))) + 8u * h;
  return static_cast<int32_t>(h);
}

uint64_t TriangularResidues(uint64_t m) {
  // j(j+1)/2 runs through every residue modulo a power of two; modulo an odd
  // prime power it meets exactly the squares (8T + 1 = (2j + 1)^2, and 2j + 1
  // runs through every residue). The count is multiplicative over the factors.
  uint64_t result = 1;
  while (m % 2 == 0) {
    m /= 2;
    result *= 2;
  }
  for (uint64_t p = 3; p * p <= m; p += 2) {
    int k = 0;
    while (m % p == 0) {
      m /= p;
      ++k;
    }
    if (k) result *= SquaresModOddPrimePower(p, k);
  }
  if (m > 1) result *= SquaresModOddPrimePower(m, 1);
  return result;
}

bool FilePlacesAny(size_t count) {
  // After its first probe a sequence moves by 2, 3, 4, ... without wrapping the
  // 32-bit sum (for tables below 2^29 buckets), so every sequence reaches the
  // same number of buckets within its limit: the triangular residues. An entry
  // can only fail when that many entries were placed before it.
  const uint64_t buckets = 4 * uint64_t{count};
  return count == 0 || (buckets < (uint64_t{1} << 29) && count <= TriangularResidues(buckets));
}

size_t FilePlacedCount(size_t count, int32_t (*hashOf)(const void* context, size_t i), const void* context) {
  if (FilePlacesAny(count)) return count;
  const uint64_t buckets = 4 * count;

  std::vector<bool> used(buckets, false);
  const uint64_t limit = FileProbeLimit(buckets);
  for (size_t i = 0; i < count; ++i) {
    int32_t h = hashOf(context, i);
    bool placed = false;
    for (uint64_t step = 1; step <= limit && !placed; ++step) {
      h = static_cast<int32_t>(FileProbe(h, static_cast<uint32_t>(step), static_cast<uint32_t>(buckets)));
      if (!used[h]) used[h] = placed = true;
    }
    if (!placed) return i;
  }
  return count;
}

}  // namespace taglib
