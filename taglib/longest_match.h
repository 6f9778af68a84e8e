// Longest-match walks over a GBK text that look at pieces no longer than a
// bound (the longest entry of a table): the pieces they try, and their order,
// are those of a walk over every piece, less the ones longer than the bound.
// Both walks take the text's character boundaries (`CharBoundaries`): every
// step, forward or back, lands on one of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "taglib/gbk_chars.h"

namespace taglib {

// Forward longest match: at each position p, the prefixes of the rest from
// the longest to the shortest (shortening by stepping back over the last
// character); match(p, length) true takes the prefix and p moves past it,
// else p steps over one character.
template <class Match>
void ForwardLongestMatch(const std::vector<uint32_t>& bounds, size_t maxLength, Match&& match) {
  const size_t last = bounds.size() - 1;  // bounds[last] is the text's size
  size_t reach = 0;                       // bounds[reach] is the furthest end within maxLength of p
  for (size_t i = 0; i < last;) {
    const size_t pos = bounds[i];
    while (reach < last && bounds[reach + 1] - pos <= maxLength) ++reach;
    size_t next = i + 1;
    for (size_t j = reach; j > i; --j) {
      if (match(pos, bounds[j] - pos)) {
        next = j;
        break;
      }
    }
    i = next;
  }
}

// Backward longest match: with the text cut by c bytes at its end, the
// suffixes from the longest to the shortest (shortening by stepping forward
// over the first character); match(start, length, cut) true takes the suffix
// and the cut grows by its length, else by the last character of the cut text.
template <class Match>
void BackwardLongestMatch(const std::vector<uint32_t>& bounds, size_t maxLength, Match&& match) {
  const size_t size = bounds.back();
  for (size_t e = bounds.size() - 1; e > 0;) {
    const size_t end = bounds[e];
    const uint32_t lowest = static_cast<uint32_t>(end > maxLength ? end - maxLength : 0);
    size_t next = e - 1;
    for (auto it = std::lower_bound(bounds.begin(), bounds.begin() + e, lowest); it != bounds.begin() + e; ++it) {
      if (match(*it, end - *it, size - end)) {
        next = static_cast<size_t>(it - bounds.begin());
        break;
      }
    }
    e = next;
  }
}

}  // namespace taglib
