// Longest-match walks over a GBK text that look at pieces no longer than a
// bound (the longest entry of a table): the pieces they try, and their order,
// are those of a walk over every piece, less the ones longer than the bound.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "taglib/gbk_chars.h"

namespace taglib {

// Forward longest match: at each position p, the prefixes of the rest from
// the longest to the shortest (shortening by stepping back over the last
// character); match(p, length) true takes the prefix and p moves past it,
// else p steps over one character. `ends` is scratch space.
template <class Match>
void ForwardLongestMatch(const char* s, size_t size, size_t maxLength, std::vector<uint32_t>& ends, Match&& match) {
  // Stepping back from any prefix's end meets the same ends as stepping back
  // from the text's end (a step looks only at the two bytes before an end),
  // so the prefix ends of every position are these, taken from the top.
  ends.clear();
  for (size_t end = size; end > 0; end -= LastCharLength(s, end)) ends.push_back(static_cast<uint32_t>(end));
  std::reverse(ends.begin(), ends.end());
  size_t reach = 0;  // ends[0 .. reach) lie within maxLength of pos
  for (size_t pos = 0; pos < size;) {
    while (reach < ends.size() && ends[reach] - pos <= maxLength) ++reach;
    bool matched = false;
    for (size_t i = reach; i-- > 0 && ends[i] > pos;) {
      if (match(pos, ends[i] - pos)) {
        pos = ends[i];
        matched = true;
        break;
      }
    }
    if (!matched) pos += CharLengthAt(s, size, pos);
  }
}

// Backward longest match: with the text cut by c bytes at its end, the
// suffixes from the longest to the shortest (shortening by stepping forward
// over the first character); match(start, length, cut) true takes the suffix
// and the cut grows by its length, else by the last character of the cut text.
template <class Match>
void BackwardLongestMatch(const char* s, size_t size, size_t maxLength, std::vector<uint32_t>& starts, Match&& match) {
  // Stepping forward from the beginning meets the same starts below any end.
  starts.clear();
  for (size_t start = 0; start < size; start += CharLengthAt(s, size, start))
    starts.push_back(static_cast<uint32_t>(start));
  for (size_t cut = 0; cut < size;) {
    const size_t end = size - cut;
    const uint32_t lowest = static_cast<uint32_t>(end > maxLength ? end - maxLength : 0);
    bool matched = false;
    for (auto it = std::lower_bound(starts.begin(), starts.end(), lowest); it != starts.end() && *it < end; ++it) {
      if (match(*it, end - *it, cut)) {
        cut += end - *it;
        matched = true;
        break;
      }
    }
    if (!matched) cut += LastCharLength(s, end);
  }
}

}  // namespace taglib
