// The ring-song window without the window: its section, the pieces and hot
// parts of both states, the fullscreen places and the centring.
#include <gtest/gtest.h>

#include "mainwnd/ring_layout.h"

namespace {

// Each state rectangle is 26 by 22 at the given x, and dst sits at 500 + x, top 12. For mini (x
// 44) the dst is read as edges {544, 12, 570, 34}.
std::string Button(const char* name, int x) {
  auto r = [](const char* n, int l, int t) {
    return std::string("<") + n + " left=\"" + std::to_string(l) + "\" top=\"" + std::to_string(t) +
           "\" width=\"26\" height=\"22\"/>";
  };
  return std::string("<") + name + ">" + r("hover", x, 22) + r("normal", x, 0) + r("unable", x, 44) +
         r("press", x, 22) + r("dst", 500 + x, 12) + "</" + name + ">";
}

std::string Section() {
  std::string parts;
  const char* names[] = {"topleft", "topright", "bottomleft", "bottomright", "center", "left", "right", "top", "bottom"};
  // Piece i takes src left i and dst left i * 10. So "center" (i 4) gives src {4, 0, 14, 40} and
  // "bottom" (i 8) gives dst {80, 0, 90, 40}.
  for (int i = 0; i < 9; ++i)
    parts += std::string("<") + names[i] + "><src left=\"" + std::to_string(i) + "\" top=\"0\" width=\"10\" height=\"40\"/>" +
             "<dst left=\"" + std::to_string(i * 10) + "\" top=\"0\" width=\"10\" height=\"40\"/></" + names[i] + ">";
  return "<config><channel width=\"1\"><yu/><ling bg=\"ling\\bg.png\" btn=\"ling\\btn.png\" title=\"ling\\t.png\" "
         "width=\"640\" height=\"480\"><title left=\"18\" top=\"12\" width=\"190\" height=\"26\"/>" +
         parts + Button("close", 100) + Button("fullsreen", 72) + Button("reduce", 72) + Button("mini", 44) +
         "</ling></channel></config>";
}

TEST(RingLayout, ReadsSection) {
  CXmlReader reader;
  std::string text = Section();
  ASSERT_TRUE(reader.LoadBytes(text));
  RingSkin skin;
  // The base folder is put before each picture attribute, so "ling\bg.png" becomes
  // "C:\s\ling\bg.png".
  ASSERT_TRUE(ReadRingSkin(reader, "C:\\s\\", skin));
  EXPECT_EQ(skin.bg, "C:\\s\\ling\\bg.png");
  EXPECT_EQ(skin.width, 640);
  // Rectangles are held as left, top, right, bottom: 18 + 190 = 208 and 12 + 26 = 38. The title's
  // src starts at the origin.
  EXPECT_EQ(skin.titleDst, (SkinRect{18, 12, 208, 38}));
  EXPECT_EQ(skin.titleSrc, (SkinRect{0, 0, 190, 26}));
  EXPECT_EQ(skin.src[kCenter], (SkinRect{4, 0, 14, 40}));
  EXPECT_EQ(skin.dst[kBottom], (SkinRect{80, 0, 90, 40}));
  EXPECT_EQ(skin.mini.dst, (SkinRect{544, 12, 570, 34}));
  EXPECT_EQ(skin.close.hover, (SkinRect{100, 22, 126, 44}));

  // Without "ling" the pictures go, the sizes stay; without "channel" nothing changes.
  CXmlReader noLing, noChannel;
  ASSERT_TRUE(noLing.LoadBytes("<config><channel/></config>"));
  ASSERT_TRUE(noChannel.LoadBytes("<config><bar/></config>"));
  RingSkin kept = skin;
  EXPECT_FALSE(ReadRingSkin(noChannel, "C:\\s\\", kept));
  EXPECT_EQ(kept.bg, skin.bg);
  EXPECT_TRUE(ReadRingSkin(noLing, "C:\\s\\", kept));
  EXPECT_TRUE(kept.bg.empty());
  EXPECT_EQ(kept.width, 640);
}

TEST(RingLayout, PiecesAndPartsOfBothStates) {
  CXmlReader reader;
  std::string text = Section();
  ASSERT_TRUE(reader.LoadBytes(text));
  RingSkin skin;
  ASSERT_TRUE(ReadRingSkin(reader, "C:\\s\\", skin));
  // The work area is 640 wider than the skin. Reduce, which shares fullsreen's x 72, moves from
  // 572 to 572 + 640 = 1212.
  RingFullscreen full = RingFullscreenPlaces(skin, {0, 0, 1280, 770});
  EXPECT_EQ(full.topBar, (SkinRect{0, 0, 1280, 40}));
  EXPECT_EQ(full.close, (SkinRect{1240, 12, 1266, 34}));  // 640 further right: the distance to the edge stays
  EXPECT_EQ(full.reduce, (SkinRect{1212, 12, 1238, 34}));
  EXPECT_EQ(full.panel, (SkinRect{0, 40, 1280, 770}));

  // Both states give 13 pieces. Piece 11 shows the fullsreen button in the normal state and the
  // reduce button in fullscreen, where the eight border pieces draw nothing and piece 8 fills the
  // top bar.
  PieceList normal = RingPieces(skin, false, full);
  ASSERT_EQ(normal.Count(), 13);
  EXPECT_EQ(normal[4].dst, skin.dst[kTop]);
  EXPECT_EQ(normal[8].picture, kRingPicNone);  // the centre stays see-through
  EXPECT_EQ(normal[11].src, skin.fullsreen.normal);
  PieceList fullPieces = RingPieces(skin, true, full);
  ASSERT_EQ(fullPieces.Count(), 13);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(fullPieces[i].picture, kRingPicNone);
  EXPECT_EQ(fullPieces[8].dst, full.topBar);
  EXPECT_EQ(fullPieces[11].src, skin.reduce.normal);

  struct Case {
    bool fullscreen;
    int x, y, part;
    SkinRect hoverSrc;
  } cases[] = {
      {false, 580, 20, kRingAreaFullscreen, skin.fullsreen.hover},
      {false, 610, 20, kRingAreaClose, skin.close.hover},
      {false, 550, 20, kRingAreaMini, skin.mini.hover},
      {true, 1220, 20, kRingAreaFullscreen, skin.reduce.hover},
      {true, 1250, 20, kRingAreaClose, skin.close.hover},
      {true, 580, 20, kRingAreaNone, {}},
  };
  for (const Case& c : cases) {
    std::vector<HotArea> areas = RingHotAreas(skin, c.fullscreen, full);
    const HotArea* hit = HitTest(areas, c.x, c.y, 0);
    EXPECT_EQ(hit ? hit->id : kRingAreaNone, c.part) << c.x;
    if (hit) {
      EXPECT_EQ(hit->hoverPiece.src, c.hoverSrc) << c.x;
    }
  }
}

TEST(RingLayout, CentredNeverNegative) {
  struct Case {
    SkinRect work;
    int w, h, x, y;
  } cases[] = {
      {{0, 0, 1280, 770}, 640, 480, 320, 145},
      {{0, 0, 1280, 770}, 641, 481, 319, 144},
      {{0, 0, 600, 400}, 640, 480, 0, 0},
  };
  for (const Case& c : cases) {
    int x, y;
    RingCentre(c.work, c.w, c.h, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

}  // namespace
