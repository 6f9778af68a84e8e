// The channel frame without the window: its skin section per channel, its
// pieces, the close button's hot area and the docked places.
#include <gtest/gtest.h>

#include "channel/channel_frame_layout.h"

namespace {

// The close button's four states lie side by side in one picture, 28 pixels apart, and dst is
// where the button is drawn. The yu and li elements hold the parts that differ per channel.
const char* kChannel = R"(<config>
  <bar/>
  <channel buttonmini="channel\close.png" width="360" height="320" buttonmap="m.bmp">
    <close>
      <hover left="0" top="0" width="28" height="22"/>
      <normal left="28" top="0" width="28" height="22"/>
      <unable left="56" top="0" width="28" height="22"/>
      <press left="84" top="0" width="28" height="22"/>
      <dst left="318" top="13" width="28" height="22"/>
    </close>
    <web left="16" top="50" width="328" height="174"/>
    <yu bg="channel\yu_bg.png" title="channel\yu_title.png">
      <title><src left="0" top="0" width="230" height="26"/><dst left="18" top="11" width="230" height="26"/></title>
    </yu>
    <li bg="channel\li_bg.png" title="channel\li_title.png">
      <title><src left="0" top="26" width="200" height="26"/><dst left="20" top="12" width="200" height="26"/></title>
    </li>
  </channel>
</config>)";

ChannelFrameSkin Read(int channel, const char* text = kChannel) {
  CXmlReader reader;
  EXPECT_TRUE(reader.LoadBytes(text));
  ChannelFrameSkin skin;
  // The missing-section test shows the reader clears this to 0 instead of keeping it.
  skin.width = 99;  // a former skin's values
  ReadChannelFrameSkin(reader, "C:\\skin\\", channel, skin);
  return skin;
}

TEST(ChannelFrameLayout, SectionPerChannel) {
  // The chat channel reads the yu element and the gift channel the li element; the close button
  // and sizes come from the channel element itself.
  ChannelFrameSkin chat = Read(kChannelChat);
  EXPECT_EQ(chat.buttonmini, "C:\\skin\\channel\\close.png");
  EXPECT_EQ(chat.bg, "C:\\skin\\channel\\yu_bg.png");
  EXPECT_EQ(chat.title, "C:\\skin\\channel\\yu_title.png");
  EXPECT_EQ(chat.width, 360);
  EXPECT_EQ(chat.height, 320);
  EXPECT_EQ(chat.close.normal, (SkinRect{28, 0, 56, 22}));
  EXPECT_EQ(chat.close.dst, (SkinRect{318, 13, 346, 35}));
  EXPECT_EQ(chat.titleDst, (SkinRect{18, 11, 248, 37}));

  ChannelFrameSkin gift = Read(kChannelGift);
  EXPECT_EQ(gift.bg, "C:\\skin\\channel\\li_bg.png");
  EXPECT_EQ(gift.titleSrc, (SkinRect{0, 26, 200, 52}));
  EXPECT_EQ(gift.titleDst, (SkinRect{20, 12, 220, 38}));
}

TEST(ChannelFrameLayout, MissingSectionLeavesNothingVisible) {
  // The first text has config but no channel element, and the second has a channel element under
  // another root; both leave width, height and background empty.
  for (const char* text : {"<config><bar/></config>", "<other><channel width=\"5\"/></other>"}) {
    ChannelFrameSkin skin = Read(kChannelChat, text);
    EXPECT_EQ(skin.width, 0) << text;
    EXPECT_EQ(skin.height, 0) << text;
    EXPECT_TRUE(skin.bg.empty()) << text;
  }
}

TEST(ChannelFrameLayout, PiecesAndCloseButton) {
  ChannelFrameSkin skin = Read(kChannelChat);
  PieceList pieces = ChannelFramePieces(skin);
  // The pieces come in the order background, close button in its normal state, title; the
  // background covers the whole 360 by 320 frame.
  ASSERT_EQ(pieces.Count(), 3);
  EXPECT_EQ(pieces[0], (FramePiece{kChnPicBg, {0, 0, 360, 320}, {0, 0, 360, 320}}));
  EXPECT_EQ(pieces[1], (FramePiece{kChnPicClose, {28, 0, 56, 22}, {318, 13, 346, 35}}));
  EXPECT_EQ(pieces[2], (FramePiece{kChnPicTitle, {0, 0, 230, 26}, {18, 11, 248, 37}}));

  std::vector<HotArea> areas = ChannelFrameHotAreas(skin);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].id, kChnAreaClose);
  // The hover piece takes the hover source but keeps the normal piece's destination.
  EXPECT_EQ(areas[0].hoverPiece, (FramePiece{kChnPicClose, {0, 0, 28, 22}, {318, 13, 346, 35}}));
  // The point 320, 20 lies inside the close rectangle 318..346 by 13..35, while 100, 100 lies
  // outside every area.
  const HotArea* onClose = HitTest(areas, 320, 20, 0);
  ASSERT_NE(onClose, nullptr);
  EXPECT_EQ(onClose->id, kChnAreaClose);
  EXPECT_EQ(HitTest(areas, 100, 100, 0), nullptr);
}

TEST(ChannelFrameLayout, DockingBothWays) {
  ChannelFrameSkin skin = Read(kChannelChat);
  SkinRect bar{500, 700, 860, 760};
  // The frame keeps the bar's left and the skin's width. Its bottom is the bar's top plus 12, so
  // 700 + 12 = 712 and the top is 712 - 320 = 392.
  SkinRect frame = ChannelFramePlace(skin, bar, 0, 12);
  EXPECT_EQ(frame, (SkinRect{500, 392, 860, 712}));
  int x = 0, y = 0;
  MainWindowPlaceForFrame(frame, 0, 12, x, y);  // the bar follows the frame back
  EXPECT_EQ(x, 500);
  EXPECT_EQ(y, 700);
  // Moved by -40, 25, the frame is 460, 417, 820, 737. With 56 and 14 the bar goes to 460 - 56 =
  // 404 and 737 - 14 = 723.
  MainWindowPlaceForFrame(OffsetRect(frame, -40, 25), 56, 14, x, y);
  EXPECT_EQ(x, 404);
  EXPECT_EQ(y, 723);
}

}  // namespace
