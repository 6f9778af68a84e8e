// The replace-text and copy settings dialogs' skin sections, their pieces,
// links and places.
#include <gtest/gtest.h>

#include "channel/dialog_layout.h"

namespace {

// Rectangles are given as left, top, width and height, and the readers turn them into left, top,
// right and bottom: the extxt dialog's 20, 150, 320, 100 becomes 20, 150, 340, 250. File
// attributes are joined to the skin folder each reader is given.
const char* kSkin = R"(<config>
  <transkey r="255" g="0" b="254"/>
  <copydialog bg="dialog\copy.png" bg1="dialog\copy1.png" btnqd="dialog\ok.bmp"
              left="45" top="60" width="270" height="156">
    <hkhelp left="22" top="92" width="26" height="16"/>
    <hkdef left="62" top="92" width="52" height="16"/>
    <check left="20" top="118" width="14" height="14"/>
    <btnqd><press left="198" top="0" width="66" height="26"/><dst left="184" top="112" width="66" height="26"/></btnqd>
  </copydialog>
  <extxtdialog bg="dialog\extxt.png" close="dialog\close.png" btnqd="dialog\ok.bmp"
               left="20" top="150" width="320" height="100">
    <close left="280" top="10" width="26" height="20"/>
    <txtbox left="20" top="52" width="202" height="24"/>
    <bnqd><hover left="0" top="0" width="66" height="26"/><dst left="234" top="50" width="66" height="26"/></bnqd>
  </extxtdialog>
</config>)";

// Every call reloads the same static reader, so all returned references see the latest text; a
// result must be used before the next call loads another.
CXmlReader& Reader(const char* text = kSkin) {
  static CXmlReader reader;
  EXPECT_TRUE(reader.LoadBytes(text));
  return reader;
}

TEST(ChannelDialogLayout, ReplaceTextSectionPiecesAndCloseButton) {
  ExtxtSkin skin;
  ASSERT_TRUE(ReadExtxtSkin(Reader(), "C:\\s\\", skin));
  EXPECT_EQ(skin.bg, "C:\\s\\dialog\\extxt.png");
  EXPECT_EQ(skin.close, "C:\\s\\dialog\\close.png");
  EXPECT_EQ(skin.dialog, (SkinRect{20, 150, 340, 250}));
  EXPECT_EQ(skin.closeRect, (SkinRect{280, 10, 306, 30}));
  // The background is the only piece: the whole picture from its origin, drawn at the dialog's own
  // origin rather than at its place on the panel.
  PieceList pieces = ExtxtPieces(skin);
  ASSERT_EQ(pieces.Count(), 1);
  EXPECT_EQ(pieces[0], (FramePiece{kExtxtPicBg, {0, 0, 320, 100}, {0, 0, 320, 100}}));
  std::vector<HotArea> areas = ExtxtHotAreas(skin);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].id, kExtxtAreaClose);
  // The close button's only hot area draws its hover piece exactly over the close rectangle read
  // from the section.
  EXPECT_EQ(areas[0].hoverPiece.dst, skin.closeRect);

  ExtxtPanelSkin panel;
  ReadExtxtPanelSkin(Reader(), "C:\\s\\", panel);
  // The key colour packs red in the low byte, then green, then blue: r 255, g 0, b 254 give
  // 0xFE00FF.
  EXPECT_EQ(panel.transkey, 0xFE00FFu);
  EXPECT_EQ(panel.btnqd, "C:\\s\\dialog\\ok.bmp");
  EXPECT_EQ(panel.txtbox, (SkinRect{20, 52, 222, 76}));
  EXPECT_EQ(panel.bnqd.hover, (SkinRect{0, 0, 66, 26}));
  EXPECT_EQ(panel.bnqd.dst, (SkinRect{234, 50, 300, 76}));
}

TEST(ChannelDialogLayout, CopySettingsSectionOfEachChannel) {
  for (int channel : {0, 1}) {
    CopySetSkin skin;
    ASSERT_TRUE(ReadCopySetSkin(Reader(), "C:\\s\\", channel, skin));
    // Channel 0 takes bg and channel 1 takes bg1; both share one dialog rectangle.
    EXPECT_EQ(skin.bg, channel == 0 ? "C:\\s\\dialog\\copy.png" : "C:\\s\\dialog\\copy1.png");
    EXPECT_EQ(skin.dialog, (SkinRect{45, 60, 315, 216}));
    EXPECT_EQ(CopySetPieces(skin)[0].dst, (SkinRect{0, 0, 270, 156}));
  }
  CopySetPanelSkin panel;
  ReadCopySetPanelSkin(Reader(), "C:\\s\\", panel);
  EXPECT_EQ(panel.transkey, 0xFE00FFu);
  EXPECT_EQ(panel.check, (SkinRect{20, 118, 34, 132}));
  EXPECT_EQ(panel.button.press, (SkinRect{198, 0, 264, 26}));
  EXPECT_EQ(panel.button.dst, (SkinRect{184, 112, 250, 138}));
}

TEST(ChannelDialogLayout, MissingSectionsKeepWhatWasRead) {
  ExtxtSkin extxt;
  CopySetSkin copy;
  ASSERT_TRUE(ReadExtxtSkin(Reader(), "", extxt));
  ASSERT_TRUE(ReadCopySetSkin(Reader(), "", 0, copy));
  // Neither text has the dialog sections, and the second has no config root either. Each reader
  // reports false and leaves every field it had filled before, as the comparison with the earlier
  // copies checks.
  for (const char* text : {"<config><transkey r=\"1\" g=\"2\" b=\"3\"/></config>", "<other/>"}) {
    ExtxtSkin e = extxt;
    CopySetSkin c = copy;
    EXPECT_FALSE(ReadExtxtSkin(Reader(text), "", e));
    EXPECT_FALSE(ReadCopySetSkin(Reader(text), "", 0, c));
    EXPECT_EQ(e.dialog, extxt.dialog);
    EXPECT_EQ(c.hkdef, copy.hkdef);
  }
  // Only the dialog's section missing: the panel's key colour is still read.
  CopySetPanelSkin panel;
  // Here config exists but copydialog does not: the key colour 1, 2, 3 still reads as 0x030201,
  // and the check box stays an empty rectangle.
  ReadCopySetPanelSkin(Reader("<config><transkey r=\"1\" g=\"2\" b=\"3\"/></config>"), "", panel);
  EXPECT_EQ(panel.transkey, 0x030201u);
  EXPECT_EQ(panel.check, SkinRect{});
}

TEST(ChannelDialogLayout, LinksOnlyOnThePictureChatChannel) {
  CopySetSkin skin;
  ASSERT_TRUE(ReadCopySetSkin(Reader(), "", 0, skin));
  struct Case {
    int channel, x, y;
    CopySetLink link;
  } cases[] = {{0, 22, 92, kCopyLinkHelp},     {0, 47, 107, kCopyLinkHelp}, {0, 48, 100, kCopyLinkNone},
               {0, 62, 92, kCopyLinkHotkeys}, {0, 113, 107, kCopyLinkHotkeys}, {0, 114, 100, kCopyLinkNone},
               {1, 22, 92, kCopyLinkNone},     {1, 62, 92, kCopyLinkNone}};
  for (const Case& c : cases) EXPECT_EQ(CopySetLinkAt(skin, c.channel, c.x, c.y), c.link) << c.channel << " " << c.x;
}

TEST(ChannelDialogLayout, PlaceIsTheSkinOffsetFromThePanelAndThePromptTakesTheLimit) {
  // The skin rectangle is moved by the panel's left and top (500, 300), giving 520, 450, 840, 550.
  // The panel's size does not clip it, and a negative left stays negative.
  EXPECT_EQ(DialogPlace({20, 150, 340, 250}, {500, 300, 860, 620}), (SkinRect{520, 450, 840, 550}));
  EXPECT_EQ(DialogPlace({-10, 0, 90, 40}, {0, 0, 1, 1}), (SkinRect{-10, 0, 90, 40}));
  EXPECT_EQ(ExtxtPromptText(15), "字数不可超过15");
  EXPECT_EQ(ExtxtPromptText(8), "字数不可超过8");
  // Only a positive number counts as the limit; empty, non-numeric, zero and negative texts fall
  // back to 15.
  for (auto [text, length] : {std::pair{"15", 15}, {"8", 8}, {"", 15}, {"x", 15}, {"0", 15}, {"-3", 15}})
    EXPECT_EQ(ExtxtMaximumLength(text), length) << text;
}

}  // namespace
