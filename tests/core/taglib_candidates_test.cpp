// The further candidates a sentence offers: the templates its repeats would
// give, in that order, each id once.
#include <gtest/gtest.h>

#include "taglib/candidate_choice.h"
#include "taglib/retrieval_clock.h"
#include "taglib_fixture.h"

using namespace taglib;

namespace {

// ids supplies the template id at each candidate position through a callback. selected is the
// shown position, and wanted is the most positions to return.
struct Case {
  const char* name;
  std::vector<uint32_t> ids;  // template id at each candidate position
  int32_t selected;
  int32_t channel;
  int wanted;
  std::vector<int32_t> expected;
};

// Chat walks down from the selected position and gift walks up, both wrapping around. Chat from 1
// of 5 gives 0, 4, 3; gift from 3 gives 4, 0, 1. Positions whose id equals the shown id or an id
// already offered are skipped. In {10, 11, 11, 10, 12} from 0, position 2 repeats 11 and position
// 3 repeats the shown 10, leaving 1 and 4. The walk covers one lap at most. No selection (-1) or
// wanted 0 gives nothing.
TEST(TagLibCandidates, PositionsFollowTheRepeatRule) {
  const Case cases[] = {
      {"chat steps backwards and wraps", {10, 11, 12, 13, 14}, 1, kChannelChat, 3, {0, 4, 3}},
      {"gift steps forwards and wraps", {10, 11, 12, 13, 14}, 3, kChannelGift, 3, {4, 0, 1}},
      {"a small pool gives fewer", {10, 11, 12}, 0, kChannelChat, 3, {2, 1}},
      {"a pool of one gives none", {10}, 0, kChannelGift, 3, {}},
      {"repeated ids are offered once", {10, 11, 11, 10, 12}, 0, kChannelGift, 3, {1, 4}},
      {"the shown template's id is never offered", {10, 10, 10}, 1, kChannelChat, 3, {}},
      {"none wanted", {10, 11}, 0, kChannelChat, 0, {}},
      {"nothing selected", {10, 11}, -1, kChannelChat, 3, {}},
      {"more wanted than the pool holds", {10, 11, 12, 13}, 2, kChannelGift, 8, {3, 0, 1}},
  };
  for (const Case& c : cases) {
    // The lambda maps a position to its id, so the rule is tested without a library.
    auto positions = NextCandidatePositions(c.selected, static_cast<int32_t>(c.ids.size()), c.channel, c.wanted,
                                            [&c](int32_t i) { return c.ids[i]; });
    EXPECT_EQ(positions, c.expected) << c.name;
  }
}

// A constant time, so every retrieval in the test sees the same clock value.
int64_t FixedClock() { return 1000; }

// The candidates of a retrieval are the ids its repeats return, and offering
// them changes nothing: the next repeat still gives the first of them.
TEST(TagLibCandidates, LibraryOffersWhatRepeatsGive) {
  SetRetrievalClock(FixedClock);
  const char* source = "version t\ntag k 1\ntag public 0.5\n"
                       "template 1 capacity=20 : k\ntemplate 2 capacity=20 : k\ntemplate 3 capacity=20 : k\n"
                       "template 4 capacity=20 : k\ntemplate 5 capacity=20 : k\ntemplate 9 capacity=20 : public\n";
  // A fresh library per channel, so selection state from one channel cannot reach the other.
  for (int32_t channel : {kChannelChat, kChannelGift}) {
    TagIndex library;
    ASSERT_EQ(taglib_test::LoadSource(library, source), 0);
    std::string sentence = "k";
    ASSERT_GE(library.Retrieval(sentence, channel), 0);
    const int32_t selected = library.Selected();
    std::vector<uint32_t> offered;
    // This overload reads the selection, candidate count and channel from the library. Asking for
    // candidates must leave Selected unchanged.
    for (int32_t at : NextCandidatePositions(library, 3)) offered.push_back(library.CandidateAt(at).templateId);
    EXPECT_EQ(library.Selected(), selected);

    std::vector<uint32_t> repeats;
    for (int i = 0; i < 3; ++i) {
      // Retrieval takes the sentence by non-const reference, so it is reset before each call.
      sentence = "k";
      repeats.push_back(static_cast<uint32_t>(library.Retrieval(sentence, channel)));
    }
    EXPECT_EQ(offered, repeats) << "channel " << channel;
  }
  // Puts back the default clock so later tests do not see the fixed time.
  SetRetrievalClock(nullptr);
}

}  // namespace
