// The skin selection dialog without the window: its section, the rows of the
// skin lists, the scroll metrics and scrolling, the skin root, the selection,
// and the user picture's accepted types and filter.
#include <gtest/gtest.h>

#include "mainwnd/user_face.h"
#include "skin/exskin_layout.h"

namespace {

ExskinSkin Skin(int start, int end, SkinRect client, int patternHeight = 7) {
  ExskinSkin skin;
  skin.start = start;
  skin.end = end;
  skin.client = client;
  skin.pattern = {36, 0, 42, patternHeight};
  skin.up.normal = {0, 0, 12, 12};
  skin.down.normal = {0, 12, 12, 24};
  skin.upDst = {client.right - 12, client.top - 12, client.right, client.top};
  skin.downDst = {client.right - 12, client.bottom, client.right, client.bottom + 12};
  return skin;
}

// Rows of the given heights (previews `width` wide, scaled to start..end).
SkinList Rows(const ExskinSkin& skin, std::initializer_list<int> heights) {
  SkinList list;
  for (int h : heights) AddSkinEntry(list, skin, "F\\", skin.end - skin.start, h);
  return list;
}

TEST(ExskinLayout, ReadsSectionAndArrowPlaces) {
  const char* text = R"(<config><transkey r="255" g="0" b="255"/>
    <exskindialog bg="e\bg.png" title="e\t.png" label="e\l.png" buttonmini="e\c.png" head="e\h.png"
        radio="e\r.png" mask="e\m.png" scroll="e\s.png" width="360" height="320" start="52" end="318" btnqd="e\ok.bmp">
      <close><hover left="0" top="0" width="28" height="22"/><normal left="28" top="0" width="28" height="22"/>
        <unable left="0" top="0" width="1" height="1"/><press left="0" top="0" width="1" height="1"/>
        <dst left="318" top="13" width="28" height="22"/></close>
      <head><hover left="0" top="30" width="328" height="30"/><normal left="0" top="0" width="328" height="30"/>
        <unable left="0" top="0" width="1" height="1"/><press left="0" top="0" width="1" height="1"/>
        <dst left="16" top="50" width="328" height="30"/></head>
      <title><src left="0" top="0" width="120" height="26"/><dst left="18" top="11" width="120" height="26"/></title>
      <label><src left="0" top="0" width="200" height="18"/><dst left="16" top="278" width="200" height="18"/></label>
      <tabnormal left="16" top="50" width="164" height="30"/>
      <client left="16" top="102" width="324" height="154"/>
      <radio><checked left="0" top="0" width="16" height="16"/><normal left="16" top="0" width="16" height="16"/></radio>
      <scroll>
        <uparrow><hover left="12" top="0" width="12" height="12"/><normal left="0" top="0" width="12" height="12"/></uparrow>
        <downarrow><hover left="12" top="12" width="12" height="12"/><normal left="0" top="12" width="12" height="14"/></downarrow>
        <slide><hover left="12" top="24" width="12" height="40"/><normal left="0" top="24" width="12" height="40"/></slide>
        <rail left="24" top="0" width="12" height="64"/><pattern left="36" top="0" width="6" height="7"/>
      </scroll>
      <bnqd><hover left="0" top="0" width="96" height="30"/><normal left="96" top="0" width="96" height="30"/>
        <unable left="0" top="0" width="1" height="1"/><press left="0" top="0" width="1" height="1"/>
        <dst left="248" top="270" width="96" height="30"/></bnqd>
    </exskindialog></config>)";
  CXmlReader reader;
  ASSERT_TRUE(reader.LoadBytes(text));
  ExskinSkin skin;
  ASSERT_TRUE(ReadExskinSkin(reader, "C:\\s\\", skin));
  EXPECT_EQ(skin.bg, "C:\\s\\e\\bg.png");
  EXPECT_EQ(skin.scroll, "C:\\s\\e\\s.png");
  EXPECT_EQ(skin.width, 360);
  EXPECT_EQ(skin.end, 318);
  EXPECT_EQ(skin.head_.dst, (SkinRect{16, 50, 344, 80}));
  EXPECT_EQ(skin.OwnDrawTab(), (SkinRect{180, 50, 344, 80}));
  EXPECT_EQ(skin.radioNormal, (SkinRect{16, 0, 32, 16}));
  EXPECT_EQ(skin.upDst, (SkinRect{328, 90, 340, 102}));
  EXPECT_EQ(skin.downDst, (SkinRect{328, 256, 340, 270}));
  EXPECT_EQ(skin.railDst, (SkinRect{328, 102, 340, 256}));
  EXPECT_EQ(skin.pattern, (SkinRect{36, 0, 42, 7}));

  ExskinPanelSkin panel;
  ReadExskinPanelSkin(reader, "C:\\s\\", panel);
  EXPECT_EQ(panel.key, 0xFF00FFu);
  EXPECT_EQ(panel.btnqd, "C:\\s\\e\\ok.bmp");
  EXPECT_EQ(panel.bnqd.dst, (SkinRect{248, 270, 344, 300}));

  CXmlReader without;
  ASSERT_TRUE(without.LoadBytes("<config><bar/></config>"));
  ExskinSkin kept = skin;
  EXPECT_FALSE(ReadExskinSkin(without, "C:\\s\\", kept));
  EXPECT_EQ(kept.width, 360);
}

TEST(ExskinLayout, RowOfAPreview) {
  ExskinSkin skin = Skin(10, 160, {0, 20, 200, 220});
  SkinList list;
  AddSkinEntry(list, skin, "C:\\skin\\a\\", 300, 100);
  AddSkinEntry(list, skin, "C:\\skin\\b\\", 300, 100);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].row, (SkinRect{0, 20, 200, 90}));  // 50 + 2 x 10
  EXPECT_EQ(list.entries[0].picture, (SkinRect{10, 30, 160, 80}));
  EXPECT_EQ(list.entries[1].row, (SkinRect{0, 90, 200, 160}));
  EXPECT_EQ(list.bottom, 160);
}

TEST(ExskinLayout, ScrollMetrics) {
  struct Case {
    int listHeight, clientHeight;
    bool needed;
    int slider, unit, maxOffset;
  } cases[] = {
      {500, 200, true, 80, 3, 120},  // H / C = 2.5
      {200, 200, false, 7, 1, 0},    // exactly the client: no scroll bar
      {100, 200, false, 7, 0, 0},  // a short list: unit 0, offset 0
      {10000, 200, true, 7, 51, 193},  // a tiny slider keeps the pattern's height
  };
  for (const Case& c : cases) {
    ExskinSkin skin = Skin(10, 160, {0, 0, 200, c.clientHeight});
    SkinList list = Rows(skin, {c.listHeight - 20});
    ScrollMetrics m;
    list.offset = 100000;
    UpdateScrollMetrics(skin, list, m);
    EXPECT_EQ(m.needed, c.needed) << c.listHeight;
    EXPECT_EQ(m.slider, c.slider) << c.listHeight;
    EXPECT_EQ(m.unit, c.unit) << c.listHeight;
    EXPECT_EQ(list.offset, c.maxOffset) << c.listHeight;
  }
}

TEST(ExskinLayout, ArrowsWheelAndSlider) {
  ExskinSkin skin = Skin(10, 160, {0, 20, 200, 220});
  SkinList list = Rows(skin, {105, 105, 105, 105});  // 4 rows of 125: list height 500
  ScrollMetrics m;
  UpdateScrollMetrics(skin, list, m);
  ASSERT_TRUE(m.needed);
  EXPECT_EQ(ArrowScroll(skin, list, m, 1), 50);  // C / n
  list.offset = 100;
  EXPECT_EQ(ArrowScroll(skin, list, m, 1), 120);  // held at C - S
  list.offset = 30;
  EXPECT_EQ(ArrowScroll(skin, list, m, -1), 0);
  EXPECT_EQ(WheelScroll(skin, list, m, 120), 24);   // a notch away from the user: 6 up
  EXPECT_EQ(WheelScroll(skin, list, m, -120), 36);  // toward the user: 6 down
  EXPECT_EQ(WheelScroll(skin, list, m, 1200), 0);
  SkinRect slider = SliderRect(skin, m, 30);
  EXPECT_EQ(slider, (SkinRect{188, 50, 200, 130}));
  EXPECT_TRUE(SliderBetweenArrows(skin, slider));
  EXPECT_EQ(PatternRect(skin, slider), (SkinRect{191, 87, 197, 93}));
}

TEST(ExskinLayout, HotAreasFollowTheScrolledRows) {
  ExskinSkin skin = Skin(10, 160, {0, 20, 200, 220});
  SkinList list = Rows(skin, {105, 105, 105, 105});
  ScrollMetrics m;
  UpdateScrollMetrics(skin, list, m);
  list.offset = 10;  // rows move up 30 list pixels
  std::vector<HotArea> areas = ExskinHotAreas(skin, list, m);
  const HotArea* first = HitTest(areas, 50, 25, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, kExAreaRow + 0);
  EXPECT_EQ(HitTest(areas, 50, 130, 0)->id, kExAreaRow + 1);  // row 1 spans 115..240
  EXPECT_EQ(HitTest(areas, 190, 60, 0)->id, kExAreaSlider);
  EXPECT_EQ(HitTest(areas, 170, 60, 0), nullptr);  // right of `end` while scrolling: no row
  EXPECT_EQ(HitTest(areas, 50, 225, 0), nullptr);   // below the client
}

TEST(ExskinLayout, SkinRootAndSelection) {
  EXPECT_EQ(SkinRootOf("C:\\Zunpa\\skin\\default\\"), "C:\\Zunpa\\skin\\");
  EXPECT_EQ(SkinRootOf("default"), "");
  EXPECT_EQ(SkinRootOf("skin\\default\\"), "skin\\");
  ExskinSkin skin = Skin(10, 160, {0, 0, 200, 200});
  SkinList shown, other;
  AddSkinEntry(shown, skin, "C:\\skin\\default\\", 100, 20);
  AddSkinEntry(shown, skin, "C:\\skin\\peach\\", 100, 20);
  AddSkinEntry(other, skin, "C:\\skin\\peach\\", 100, 20);
  other.entries[0].selected = true;
  EXPECT_EQ(SyncSkinSelection(shown, other, "C:\\skin\\peach\\"), 1);
  EXPECT_FALSE(shown.entries[0].selected);
  EXPECT_TRUE(shown.entries[1].selected);
  EXPECT_FALSE(other.entries[0].selected);
  EXPECT_EQ(SyncSkinSelection(shown, other, "C:\\SKIN\\peach\\"), -1);  // letter case counts
  EXPECT_FALSE(shown.entries[1].selected);
}

TEST(UserFace, FilterAndAcceptedTypes) {
  EXPECT_EQ(UserFaceFilter(),
            "(*.jpg,*.png,*.bmp,*.gif)|*.jpg;*.png;*.bmp;*.gif|(*.jpg)|*.jpg|(*.png)|*.png|(*.bmp)|*.bmp|(*.gif)|*.gif||");
  struct Case {
    const char* path;
    bool accepted;
  } cases[] = {
      {"C:\\a\\me.PNG", true}, {"C:\\a\\me.JPG", true}, {"me.gif", true},      {"C:\\a.b\\me.bmp", true},
      {"C:\\a\\me", false},    {"C:\\a\\me.jpeg", false}, {"C:\\a\\me.png.txt", false}, {"C:\\a\\me.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(UserFaceTypeAccepted(c.path), c.accepted) << c.path;
}

}  // namespace
