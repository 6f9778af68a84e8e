#include <gtest/gtest.h>

#include "channel/picture_scale.h"

namespace {

TEST(PictureScale, ShownPixelsAverageTheAreaTheyCoverOnWhite) {
  // At its own size an opaque picture stays as it is (a row stride wider than the picture).
  const uint32_t opaque[] = {0xFF102030, 0xFF405060, 0xDEADBEEF, 0xFF708090, 0xFFA0B0C0, 0xDEADBEEF};
  EXPECT_EQ(ScaleOnWhite(opaque, 2, 2, 3, 2, 2), (std::vector<uint32_t>{0x102030, 0x405060, 0x708090, 0xA0B0C0}));
  // Halved, each shown pixel is the mean of the four it covers.
  const uint32_t blackWhite[] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
  EXPECT_EQ(ScaleOnWhite(blackWhite, 2, 2, 2, 1, 1), (std::vector<uint32_t>{0x808080}));
  // Transparency shows the page's white; a half-transparent red lies on it.
  const uint32_t seeThrough[] = {0x00000000, 0x80FF0000};
  EXPECT_EQ(ScaleOnWhite(seeThrough, 2, 1, 2, 2, 1), (std::vector<uint32_t>{0xFFFFFF, 0xFF7F7F}));
  // Three pixels onto two: the middle one is shared half and half.
  const uint32_t ramp[] = {0xFF000000, 0xFF606060, 0xFFC0C0C0};
  EXPECT_EQ(ScaleOnWhite(ramp, 3, 1, 3, 2, 1), (std::vector<uint32_t>{0x202020, 0xA0A0A0}));
  EXPECT_TRUE(ScaleOnWhite(ramp, 3, 1, 3, 0, 1).empty());
}

}  // namespace
