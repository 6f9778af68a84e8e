/*
 * Picks the further candidates to offer after the selected one, walking the list circularly and
 * skipping any whose id was already offered, the selected one's included.
 */
#include "taglib/candidate_choice.h"

#include <algorithm>

#include "taglib/tag_index.h"

namespace taglib {

std::vector<int32_t> NextCandidatePositions(int32_t selected, int32_t candidateCount, int32_t channel, int wanted,
                                            const std::function<uint32_t(int32_t)>& idAt) {
  std::vector<int32_t> positions;
  // An out-of-range selection or a non-positive `wanted` gives an empty result.
  if (selected < 0 || selected >= candidateCount || wanted <= 0) return positions;
  std::vector<uint32_t> offered{idAt(selected)};
  // Stepping by count-1 is one step back modulo count. With count 5 and selected 1, chat visits
  // 0,4,3,2 and other channels visit 2,3,4,0, stopping at `wanted` entries or after one lap.
  const int32_t step = channel == kChannelChat ? candidateCount - 1 : 1;  // backwards or forwards, wrapping
  for (int32_t at = (selected + step) % candidateCount; at != selected && static_cast<int>(positions.size()) < wanted;
       at = (at + step) % candidateCount) {
    const uint32_t id = idAt(at);
    if (std::find(offered.begin(), offered.end(), id) != offered.end()) continue;
    offered.push_back(id);
    positions.push_back(at);
  }
  return positions;
}

}  // namespace taglib
