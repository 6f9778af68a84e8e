// The channel panel's skin section: key colour, button pictures, places and
// buttons, and the waiting picture of each channel.
#include <gtest/gtest.h>

#include "channel/channel_panel_layout.h"

namespace {

// The channel element holds what the panel draws: the button pictures, the web and text box
// places, each button's states and destination, and the waiting picture of each channel.
const char* kSkin = R"(<config>
  <transkey r="255" g="0" b="254"/>
  <bar/>
  <channel buttonmini="c.png" buttonmap="channel\buttonmap.bmp" buttonsend="channel\buttonsend.bmp">
    <close><dst left="1" top="1" width="1" height="1"/></close>
    <web left="16" top="50" width="328" height="174"/>
    <txtbox left="18" top="274" width="240" height="24"/>
    <bnsend>
      <hover left="0" top="0" width="76" height="30"/><normal left="76" top="0" width="76" height="30"/>
      <unable left="152" top="0" width="76" height="30"/><press left="228" top="0" width="76" height="30"/>
      <dst left="268" top="271" width="76" height="30"/>
    </bnsend>
    <bncopy><normal left="72" top="0" width="72" height="26"/><dst left="16" top="232" width="72" height="26"/></bncopy>
    <bnsave><dst left="188" top="232" width="72" height="26"/></bnsave>
    <bnextxt><dst left="96" top="232" width="84" height="26"/></bnextxt>
    <yu loading="channel\loading.gif"/>
    <li loading="channel\gift-loading.gif"/>
  </channel>
</config>)";

ChannelPanelSkin Read(int channel, const char* text = kSkin) {
  CXmlReader reader;
  EXPECT_TRUE(reader.LoadBytes(text));
  ChannelPanelSkin skin;
  // Each call reads into a fresh skin, so the fields a text lacks keep their default values.
  ReadPanelSkin(reader, "C:\\skin\\", channel, skin);
  return skin;
}

TEST(ChannelPanelLayout, ReadsTheSectionOfEachChannel) {
  ChannelPanelSkin chat = Read(kChannelChat);
  EXPECT_EQ(chat.transkey, 0xFE00FFu);
  // Picture attributes are joined to the skin folder, but the waiting picture is kept as written,
  // without the folder.
  EXPECT_EQ(chat.buttonmap, "C:\\skin\\channel\\buttonmap.bmp");
  EXPECT_EQ(chat.buttonsend, "C:\\skin\\channel\\buttonsend.bmp");
  // Width and height become right and bottom: 16, 50, 328, 174 gives 16, 50, 344, 224.
  EXPECT_EQ(chat.web, (SkinRect{16, 50, 344, 224}));
  EXPECT_EQ(chat.txtbox, (SkinRect{18, 274, 258, 298}));
  EXPECT_EQ(chat.bnsend.press, (SkinRect{228, 0, 304, 30}));
  EXPECT_EQ(chat.bnsend.dst, (SkinRect{268, 271, 344, 301}));
  EXPECT_EQ(chat.bncopy.normal, (SkinRect{72, 0, 144, 26}));
  EXPECT_EQ(chat.bnsave.dst, (SkinRect{188, 232, 260, 258}));
  EXPECT_EQ(chat.bnextxt.dst, (SkinRect{96, 232, 180, 258}));
  EXPECT_EQ(chat.loading, "channel\\loading.gif");
  EXPECT_EQ(Read(kChannelGift).loading, "channel\\gift-loading.gif");
}

TEST(ChannelPanelLayout, MissingSectionsReadNothingMore) {
  // Without a channel element the key colour is still read and everything else stays empty.
  // Without a config root nothing is read, not even the key colour.
  ChannelPanelSkin noChannel = Read(kChannelChat, "<config><transkey r=\"1\" g=\"2\" b=\"3\"/></config>");
  EXPECT_EQ(noChannel.transkey, 0x030201u);
  EXPECT_TRUE(noChannel.buttonmap.empty());
  EXPECT_EQ(noChannel.web, SkinRect{});
  ChannelPanelSkin noConfig = Read(kChannelChat, "<other><channel buttonmap=\"x\"/></other>");
  EXPECT_EQ(noConfig.transkey, 0u);
  EXPECT_TRUE(noConfig.buttonmap.empty());
}

TEST(ChannelPanelLayout, PromptOfEachChannel) {
  EXPECT_STREQ(PanelHintText(kChannelChat), "请输入一句话！");
  EXPECT_STREQ(PanelHintText(kChannelGift), "请输入礼物名称！");
}

}  // namespace

// The strip of further pictures: the element read among the channel's
// children (the waiting pictures after it still read), and its thumbnails'
// places; a skin without it has no strip.
TEST(CandidateStripLayout, ElementAndThumbnails) {
  std::string text = kSkin;
  // The candidates element goes in before yu, so the test also shows that the per-channel elements
  // after it are still read.
  text.insert(text.find("    <yu "),
              "    <candidates left=\"16\" top=\"228\" width=\"328\" height=\"60\" thumbwidth=\"72\" thumbheight=\"48\" "
              "gap=\"12\" mark=\"channel\\mark.png\">\n      <mark r=\"255\" g=\"138\" b=\"42\"/>\n    </candidates>\n");
  ChannelPanelSkin chat = Read(kChannelChat, text.c_str());
  const CandidateStripSkin& strip = chat.candidates;
  ASSERT_TRUE(strip.present);
  EXPECT_EQ(strip.place, (SkinRect{16, 228, 344, 288}));
  EXPECT_EQ(strip.mark, "C:\\skin\\channel\\mark.png");
  // The mark colour packs red in the low byte: 255, 138, 42 give 0x2A8AFF.
  EXPECT_EQ(strip.markColour, 0x2A8AFFu);
  EXPECT_EQ(chat.loading, "channel\\loading.gif");
  EXPECT_FALSE(Read(kChannelChat).candidates.present);

  // 328 px take three thumbnails of 72 with gaps of 12 (and the mark's frame):
  // the row of 240 px is centred, and so is a shorter row.
  EXPECT_EQ(CandidateSlotCount(strip), 3);
  const struct {
    int slot, shown;
    SkinRect place;
  } slots[] = {
      {0, -1, {44, 6, 116, 54}}, {2, -1, {212, 6, 284, 54}}, {3, -1, {}},
      {0, 1, {128, 6, 200, 54}}, {1, 1, {}},                 {1, 8, {128, 6, 200, 54}},
  };
  for (const auto& s : slots)
    EXPECT_EQ(CandidateSlotRect(strip, s.slot, s.shown), s.place) << s.slot << " of " << s.shown;
  // Points are in strip coordinates. x 130 lies in slot 1 (128..200), and x 120 falls between slot
  // 0's end at 116 and slot 1. With one shown, 130 hits the centred slot 0.
  EXPECT_EQ(CandidateSlotAt(strip, 130, 30), 1);
  EXPECT_EQ(CandidateSlotAt(strip, 120, 30), -1) << "a gap";
  EXPECT_EQ(CandidateSlotAt(strip, 130, 30, 1), 0);

  // The count is clamped to 0 from below and to kMaxCandidatePictures from above.
  EXPECT_EQ(CandidatePictureCount(-1), 0);
  EXPECT_EQ(CandidatePictureCount(3), 3);
  EXPECT_EQ(CandidatePictureCount(100), kMaxCandidatePictures);
}
