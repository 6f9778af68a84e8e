// The bar without the window: its skin section, pieces, hot areas and places;
// the frame piece list; the input box's length limit and the characters it takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/codepage.h"
#include "mainwnd/bar_layout.h"
#include "skin/text_limit.h"

namespace {

const char* kBar = R"(<config>
  <bar chncover="bar\c.png" funccover="bar\f.png">
    <normal bg="bar\n.png" exface="bar\e.png" width="360" height="60" offx="0" offy="6" offyrich="12">
      <face left="0" top="0" width="0" height="0"/>
    </normal>
    <owndraw bg="bar\o.png" exface="bar\e.png" width="416" height="72" offx="56" offy="12" offyrich="14">
      <face left="14" top="14" width="44" height="44"/>
      <exface left="14" top="42" width="44" height="16"/>
    </owndraw>
    <head left="14" top="0" width="56" height="48"/>
    <yu><src left="0" top="0" width="50" height="36"/><dst left="74" top="6" width="50" height="36"/></yu>
    <li><src left="50" top="0" width="50" height="36"/><dst left="128" top="6" width="50" height="36"/></li>
    <ling><src left="100" top="0" width="50" height="36"/><dst left="182" top="6" width="50" height="36"/></ling>
    <recommand><src left="0" top="0" width="24" height="24"/><dst left="244" top="12" width="24" height="24"/></recommand>
    <exskin><src left="24" top="0" width="24" height="24"/><dst left="270" top="12" width="24" height="24"/></exskin>
    <menu><src left="48" top="0" width="24" height="24"/><dst left="296" top="12" width="24" height="24"/></menu>
    <tray><src left="72" top="0" width="24" height="24"/><dst left="322" top="12" width="24" height="24"/></tray>
  </bar>
</config>)";

BarSkin Read(bool ownDraw, const char* text = kBar) {
  CXmlReader reader;
  EXPECT_TRUE(reader.LoadBytes(text));
  BarSkin skin;
  ReadBarSkin(reader, "C:\\skin\\", ownDraw, skin);
  return skin;
}

TEST(BarLayout, VariantsAndMovedButtons) {
  BarSkin normal = Read(false);
  EXPECT_EQ(normal.bg, "C:\\skin\\bar\\n.png");
  EXPECT_EQ(normal.chncover, "C:\\skin\\bar\\c.png");
  EXPECT_EQ(normal.width, 360);
  EXPECT_EQ(normal.yu.dst, (SkinRect{74, 12, 124, 48}));  // moved by (0, 6)
  EXPECT_EQ(normal.face, SkinRect{});

  BarSkin own = Read(true);
  EXPECT_EQ(own.bg, "C:\\skin\\bar\\o.png");
  EXPECT_EQ(own.offyrich, 14);
  EXPECT_EQ(own.head, (SkinRect{70, 12, 126, 60}));      // moved by (56, 12)
  EXPECT_EQ(own.tray.dst, (SkinRect{378, 24, 402, 48}));
  EXPECT_EQ(own.tray.src, (SkinRect{72, 0, 96, 24}));    // sources stay
  EXPECT_EQ(own.face, (SkinRect{14, 14, 58, 58}));       // as read
  EXPECT_EQ(own.exfaceRect, (SkinRect{14, 42, 58, 58}));
}

TEST(BarLayout, MissingVariantKeepsPreviousNumbers) {
  CXmlReader reader;
  ASSERT_TRUE(reader.LoadBytes(kBar));
  BarSkin skin;
  ReadBarSkin(reader, "F\\", true, skin);
  ASSERT_TRUE(reader.LoadBytes(R"(<config><bar chncover="x.png"><head left="1" top="2" width="3" height="4"/></bar></config>)"));
  ReadBarSkin(reader, "F\\", true, skin);
  EXPECT_EQ(skin.width, 416);
  EXPECT_EQ(skin.bg, "F\\");  // no attribute: the folder itself, which loads no picture
  EXPECT_EQ(skin.head, (SkinRect{57, 14, 60, 18}));
  EXPECT_EQ(skin.yu.dst, (SkinRect{56, 12, 56, 12}));  // missing element: zero, then moved
}

TEST(BarLayout, PiecesFollowModeAndStyle) {
  BarSkin own = Read(true);
  PieceList none = BarPieces(own, true, kModeNone, 44, 44);
  ASSERT_EQ(none.Count(), 3);
  EXPECT_EQ(none[0], (FramePiece{kPicFace, {0, 0, 44, 44}, own.face}));
  EXPECT_EQ(none[1], (FramePiece{kPicBg, {0, 0, 416, 72}, {0, 0, 416, 72}}));
  EXPECT_EQ(none[2].picture, kPicNone);

  PieceList gift = BarPieces(own, true, kModeGift, 44, 44);
  EXPECT_EQ(gift[2], (FramePiece{kPicChnCover, own.li.src, own.li.dst}));

  PieceList normal = BarPieces(Read(false), false, kModeRing, 0, 0);
  EXPECT_EQ(normal[0].picture, kPicNone);  // the user picture only in the owner-drawn style
  EXPECT_EQ(normal[2].src, (SkinRect{100, 0, 150, 36}));
}

TEST(BarLayout, HotAreasInTheirOrder) {
  BarSkin own = Read(true);
  auto areas = BarHotAreas(own, 44, 16);
  struct Case { int x, y, previous, area; const char* tip; };
  const Case cases[] = {
      {80, 20, 0, kAreaHead, ""},   // head wins over the channel button below it
      {150, 30, 0, kAreaChat, "图聊"},
      {200, 30, 0, kAreaGift, "图礼"},
      {250, 30, 0, kAreaRing, "铃歌"},
      {310, 30, 0, kAreaRecommend, "点击拷贝地址，发送给好友"},
      {336, 30, 0, kAreaSkin, "换肤"},
      {362, 30, 0, kAreaMenu, "主菜单"},
      {390, 30, 0, kAreaTray, "最小化"},
      {20, 50, kAreaNone, kAreaFace, ""},        // entering the picture's lower part from outside
      {20, 50, kAreaFace, kAreaExFace, "替换头像"},
      {20, 50, kAreaExFace, kAreaExFace, "替换头像"},
      {20, 20, kAreaExFace, kAreaFace, ""},
      {5, 5, 0, kAreaNone, nullptr},
  };
  for (const Case& c : cases) {
    const HotArea* hit = HitTest(areas, c.x, c.y, c.previous);
    int id = hit ? hit->id : kAreaNone;
    EXPECT_EQ(id, c.area) << c.x << "," << c.y;
    if (hit && c.tip) {
      EXPECT_EQ(hit->tip, c.tip);
    }
  }
  const HotArea* menu = HitTest(areas, 362, 30, 0);
  EXPECT_EQ(menu->hoverPiece, (FramePiece{kPicFuncCover, own.menu.src, own.menu.dst}));
  const HotArea* face = HitTest(areas, 20, 20, 0);
  EXPECT_EQ(face->hoverPiece, (FramePiece{kPicExFace, {0, 0, 44, 16}, own.exfaceRect}));
  EXPECT_EQ(face->cursor, AreaCursor::SizeAll);
  EXPECT_EQ(HitTest(areas, 20, 50, kAreaFace)->cursor, AreaCursor::Hand);

  // The normal style has no user picture: its two areas are empty.
  auto normalAreas = BarHotAreas(Read(false), 44, 16);
  EXPECT_EQ(HitTest(normalAreas, 5, 5, kAreaFace), nullptr);
}

TEST(BarLayout, PlacesOnTheScreen) {
  BarSkin skin = Read(true);
  int x, y;
  BarDefaultPlace({0, 0, 1280, 800}, skin, x, y);
  EXPECT_EQ(x, 1280 - 416 - 225);
  EXPECT_EQ(y, 800 - 72 - 30);

  // A taskbar along the bottom edge cuts the work area; one that spans no edge does not.
  EXPECT_EQ(WorkAreaWithout({0, 0, 1280, 800}, {0, 770, 1280, 800}), (SkinRect{0, 0, 1280, 770}));
  EXPECT_EQ(WorkAreaWithout({0, 0, 1280, 800}, {0, 0, 60, 800}), (SkinRect{60, 0, 1280, 800}));
  EXPECT_EQ(WorkAreaWithout({0, 0, 1280, 800}, {100, 770, 300, 800}), (SkinRect{0, 0, 1280, 800}));
  EXPECT_EQ(WorkAreaWithout({0, 0, 1280, 800}, {}), (SkinRect{0, 0, 1280, 800}));

  EXPECT_FALSE(BarOutsideWork({0, 0, 1280, 800}, {639, 698, 1055, 770}));
  EXPECT_TRUE(BarOutsideWork({0, 0, 1024, 768}, {1000, 698, 1416, 770}));

  // A docked window 320 high: its left edge at x + offx, its bottom edge offyrich below the bar's top.
  DockedPlace(skin, 600, 500, 320, x, y);
  EXPECT_EQ(x, 656);
  EXPECT_EQ(y, 500 + 14 - 320);

  // The main menu opens upwards, its right edge at the menu button's right edge.
  MainMenuPlace(skin, {600, 500, 1016, 572}, 100, 130, x, y);
  EXPECT_EQ(x, 600 + skin.menu.dst.right - 100);
  EXPECT_EQ(y, 500 + 12 - 130);
}

TEST(FrameLayout, PieceListAndRects) {
  PieceList list;
  list.Set(2, {3, {}, {0, 0, 1, 1}});
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0].picture, 0);
  list.Add({4, {}, {}});
  EXPECT_EQ(list.Count(), 4);
  list.Set(PieceList::kMax, {5, {}, {}});  // beyond the list: ignored
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(UnionRect({0, 0, 10, 10}, {5, -5, 20, 8}), (SkinRect{0, -5, 20, 10}));
  EXPECT_EQ(UnionRect({}, {5, 5, 6, 6}), (SkinRect{5, 5, 6, 6}));
  EXPECT_TRUE(RectContains({0, 0, 10, 10}, 0, 9));
  EXPECT_FALSE(RectContains({0, 0, 10, 10}, 10, 0));
}

// The bar's pictures must be there and decode; pictures the skin does not name
// are not asked for.
TEST(BarLayout, ABarPictureMissingOrBrokenMeansTheSkinCannotBeDrawn) {
  const std::string folder = testing::TempDir() + "zunpa_bar_draw/";
  std::filesystem::create_directories(folder);
  const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  for (const char* name : {"c.gif", "f.gif", "n.gif"}) std::ofstream(folder + name, std::ios::binary) << gif;
  std::ofstream(folder + "broken.gif", std::ios::binary) << "not a picture";
  struct Case {
    const char* layout;
    std::string problem;
  } cases[] = {
      {R"(<config><bar chncover="c.gif" funccover="f.gif"><normal bg="n.gif"/></bar></config>)", ""},
      {R"(<config><bar chncover="c.gif" funccover="f.gif"><normal bg="gone.gif"/></bar></config>)",
       "picture " + folder + "gone.gif is missing"},
      {R"(<config><bar chncover="broken.gif" funccover="f.gif"><normal bg="n.gif"/></bar></config>)",
       "picture " + folder + "broken.gif does not decode"},
      {R"(<config></config>)", ""},
  };
  for (const Case& c : cases) {
    CXmlReader reader;
    ASSERT_TRUE(reader.LoadBytes(c.layout));
    EXPECT_EQ(BarDrawProblem(reader, folder, false), c.problem) << c.layout;
  }
  std::filesystem::remove_all(folder);
}

TEST(TextLimit, CountsGbkCharactersAndCuts) {
  EXPECT_EQ(CountGbkChars("ab\xC4\xE3" "c"), 4);
  std::string eleven = "0123456789x";
  EXPECT_EQ(ApplyTextLimit(eleven, "0123456789", 10, true).text, "0123456789");
  EXPECT_TRUE(ApplyTextLimit(eleven, "0123456789", 10, true).overLimit);
  EXPECT_EQ(ApplyTextLimit("01234x56789", "0123456789", 10, false).text, "0123456789");  // typed in the middle
  EXPECT_FALSE(ApplyTextLimit("0123456789", "", 10, true).overLimit);
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "\xC4\xE3";
  LimitedText pasted = ApplyTextLimit(twenty, "", 15, true);
  EXPECT_EQ(pasted.text.size(), 30u);
  EXPECT_EQ(CountGbkChars(pasted.text), 15);
}

TEST(InputText, KeepsWhatThePictureCanShow) {
  struct Case {
    std::u16string in, out;
    bool dropped;
  } cases[] = {
      {u"今天好累 abc", u"今天好累 abc", false},
      {u"1+1=2对吧", u"1+1=2对吧", false},
      {u"你好😀", u"你好", true},           // emoji: a surrogate pair
      {u"𠮷野家", u"野家", true},           // outside the basic plane
      {u"한국어ok", u"ok", true},           // Hangul is not in GBK
      {u"a\r\nb\tc", u"a b c", false},     // a pasted line break or tab is a blank
      {u"x\x01\x07\x1B\x7Fy", u"xy", false},  // other control characters go
      {u"", u"", false},
  };
  for (const auto& c : cases) {
    CleanedInput cleaned = CleanInputText(c.in);
    EXPECT_TRUE(cleaned.text == c.out) << zunpa::Utf16ToUtf8(c.in);
    EXPECT_EQ(cleaned.droppedUnshowable, c.dropped) << zunpa::Utf16ToUtf8(c.in);
    EXPECT_EQ(cleaned.changed, c.in != c.out);
  }
  EXPECT_TRUE(ShowableInGbk(u'\u00B7'));   // middle dot is in GBK
  EXPECT_FALSE(ShowableInGbk(u'\uD55C'));  // Hangul is not
}

}  // namespace
