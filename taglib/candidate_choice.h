// Which further templates a sentence offers besides the one it got: the ones
// that asking again with the same sentence would give, in that order (before
// the selected one on picture chat, after it on picture gift, wrapping),
// leaving out templates already offered and the selected one's own id.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace taglib {

// Positions in the candidate array (of `candidateCount`, `selected` the chosen
// one) of at most `wanted` further candidates; `idAt` gives a position's
// template id. Empty when nothing is selected.
std::vector<int32_t> NextCandidatePositions(int32_t selected, int32_t candidateCount, int32_t channel, int wanted,
                                            const std::function<uint32_t(int32_t)>& idAt);

// The same for a library after a successful retrieval.
template <class Library>
std::vector<int32_t> NextCandidatePositions(const Library& library, int wanted) {
  return NextCandidatePositions(library.Selected(), library.CandidateCount(), library.ChannelOf(), wanted,
                                [&library](int32_t i) { return library.CandidateAt(i).templateId; });
}

}  // namespace taglib
