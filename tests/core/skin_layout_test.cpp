// Layout readers, reading orders of the windows, the skin checker and the
// shipped skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "skin/picture_info.h"
#include "skin/skin_check.h"
#include "skin/skin_layout.h"

namespace {

// One channel window with a close button and a yu panel, then a key colour whose r value is out of
// byte range, then a menu with two colours. transkey comes after channel on purpose, because
// KeyColourAfterChannel relies on that order. In the raw literal, "pic\bg.png" keeps its
// backslash.
const char* kLayout = R"(<config>
  <channel width="300" height="200">
    <close>
      <hover left="3" top="4" width="10" height="20"/>
      <normal left="13" top="4" width="10" height="20"/>
      <press left="33" top="4" width="10" height="20"/>
      <dst left="280" top="5" width="10" height="20"/>
    </close>
    <yu bg="pic\bg.png"><title><dst left="1" top="2" width="3" height="4"/></title></yu>
  </channel>
  <transkey r="256" g="0" b="255"/>
  <menu><border r="1" g="2" b="3"/><bg r="255" g="255" b="255"/></menu>
</config>)";

// All readers move one shared CXmlReader cursor forward through the children of the element it has
// entered. Reads must therefore follow document order. A missing attribute reads as 0.
TEST(SkinLayout, ReadersOnOneReader) {
  CXmlReader reader;
  ASSERT_TRUE(reader.LoadBytes(kLayout));
  reader.Rewind();
  ASSERT_TRUE(reader.FindNext("config"));
  ASSERT_TRUE(reader.FindNextChild("channel"));
  ASSERT_TRUE(reader.EnterElement());
  EXPECT_EQ(ReadNumber("width", reader), 300);
  EXPECT_EQ(ReadNumber("nothing", reader), 0);

  SkinButton close;
  ASSERT_TRUE(ReadButton("close", close, reader));
  // Rectangles hold left, top, right, bottom. hover has left 3, top 4, width 10 and height 20,
  // which gives {3, 4, 13, 24}.
  EXPECT_EQ(close.hover, (SkinRect{3, 4, 13, 24}));
  EXPECT_EQ(close.normal, (SkinRect{13, 4, 23, 24}));
  EXPECT_EQ(close.unable, SkinRect{});  // a missing child leaves only that rectangle at zero
  EXPECT_EQ(close.press, (SkinRect{33, 4, 43, 24}));
  EXPECT_EQ(close.dst, (SkinRect{280, 5, 290, 25}));

  ASSERT_TRUE(reader.FindNextChild("yu"));
  ASSERT_TRUE(reader.EnterElement());
  // SkinPicturePath appends the attribute value to the skin folder; an absent attribute leaves
  // just the folder.
  EXPECT_EQ(SkinPicturePath("C:\\zunpa\\skin\\default\\", reader.GetAttribute("bg")),
            "C:\\zunpa\\skin\\default\\pic\\bg.png");
  EXPECT_EQ(SkinPicturePath("C:\\zunpa\\skin\\default\\", reader.GetAttribute("title")),
            "C:\\zunpa\\skin\\default\\");  // absent: the folder itself
  // src starts non-zero to show that ReadSrcDst resets a child rectangle it cannot find, since
  // title has only dst. dst {1, 2, 3, 4} becomes {1, 2, 1 + 3, 2 + 4}.
  SkinRect src{9, 9, 9, 9}, dst;
  EXPECT_TRUE(ReadSrcDst("title", src, dst, reader));
  EXPECT_EQ(src, SkinRect{});
  EXPECT_EQ(dst, (SkinRect{1, 2, 4, 6}));
  SkinRect missing{1, 1, 1, 1};
  // ReadSrcDst has already moved the cursor past title, so this search fails and zeroes the
  // rectangle.
  EXPECT_FALSE(ReadChildRect("title", missing, reader));  // forward only
  EXPECT_EQ(missing, SkinRect{});
  // The two LeaveElement calls step back out of yu and channel to the children of config.
  reader.LeaveElement();
  reader.LeaveElement();

  // ReadColour puts r in the low byte, g in the middle and b in the high byte. transkey has r 256,
  // which becomes 0, g 0 and b 255, giving 0xFF0000.
  EXPECT_EQ(ReadColour("transkey", reader), 0xFF0000u);  // r = 256 keeps its low byte: 0
  ASSERT_TRUE(reader.FindNextChild("menu"));
  reader.EnterElement();
  EXPECT_EQ(ReadColour("border", reader), 0x030201u);
  EXPECT_EQ(ReadColour("bg", reader), 0xFFFFFFu);
  EXPECT_EQ(ReadColour("txt", reader), 0u);  // missing: black
}

// ReadRect computes right = left + width and bottom = top + height, saturating at the int limits,
// and clamps numbers that do not fit an int. Case 1: 2147483000 + 2147483000 saturates to INT_MAX.
// Case 2: left clamps to INT_MAX and adding 1 stays there, while top clamps to INT_MIN and adding
// 1 gives INT_MIN + 1. Case 3: height 0 makes bottom equal to top.
TEST(SkinLayout, HugeNumbersStayInRange) {
  struct Case {
    const char* element;
    SkinRect rect;
  } cases[] = {
      {R"(<r left="2147483000" top="-2147483000" width="2147483000" height="-2147483000"/>)",
       {2147483000, -2147483000, INT_MAX, INT_MIN}},
      {R"(<r left="99999999999" top="-99999999999" width="1" height="1"/>)", {INT_MAX, INT_MIN, INT_MAX, INT_MIN + 1}},
      {R"(<r left="-5" top="7" width="10" height="0"/>)", {-5, 7, 5, 7}},
  };
  for (const Case& c : cases) {
    CXmlReader reader;
    ASSERT_TRUE(reader.LoadBytes(c.element));
    ASSERT_TRUE(reader.FindNext("r"));
    EXPECT_EQ(ReadRect(reader), c.rect) << c.element;
  }
}

// transkey after channel: a reader that takes the key colour first no longer
// finds channel; the frame, which does not read it, still does.
TEST(SkinLayout, KeyColourAfterChannel) {
  CXmlReader reader;
  ASSERT_TRUE(reader.LoadBytes(kLayout));
  reader.Rewind();
  reader.FindNext("config");
  // Reaching transkey moves the cursor past channel, and the cursor never moves back.
  EXPECT_EQ(ReadColour("transkey", reader), 0xFF0000u);
  EXPECT_FALSE(reader.FindNextChild("channel"));

  // After Rewind, and with no colour read first, channel is found.
  reader.Rewind();
  reader.FindNext("config");
  EXPECT_TRUE(reader.FindNextChild("channel"));
}

// The broken skin still loads, since its faults are the content that CheckSkin reports; the none
// folder does not load.
TEST(SkinLayout, ProgramWideReaderLoadsFolders) {
  const std::string folder = std::string(ZUNPA_TEST_DATA) + "/skin/broken/";
  EXPECT_TRUE(LoadLayoutFile(SkinReader(), folder));
  EXPECT_FALSE(LoadLayoutFile(SkinReader(), std::string(ZUNPA_TEST_DATA) + "/skin/none/"));
}

// Matches substrings, so the tests need not spell out whole problem texts.
bool Has(const SkinCheckResult& result, const std::string& piece) {
  return std::any_of(result.problems.begin(), result.problems.end(),
                     [&](const std::string& p) { return p.find(piece) != std::string::npos; });
}

TEST(SkinCheck, ReportsFaults) {
  SkinCheckResult result = CheckSkin(std::string(ZUNPA_TEST_DATA) + "/skin/broken/");
  ASSERT_TRUE(result.loaded);
  EXPECT_TRUE(Has(result, "channel panel yu: element channel not found"));
  EXPECT_TRUE(Has(result, "panel picture btn\\map.png is PNG"));
  EXPECT_TRUE(Has(result, "picture btn\\gone.bmp is missing"));
  EXPECT_TRUE(Has(result, "close.press (30, 0, 40, 10) lies outside btn\\close.gif (30x10)"));
  EXPECT_FALSE(Has(result, "close.unable"));
  EXPECT_TRUE(Has(result, "element exskindialog not found"));

  // A folder that does not load gives exactly one problem.
  SkinCheckResult none = CheckSkin(std::string(ZUNPA_TEST_DATA) + "/skin/none/");
  EXPECT_FALSE(none.loaded);
  EXPECT_EQ(none.problems.size(), 1u);
}

TEST(SkinCheck, ShippedSkinsAreComplete) {
  for (const char* skin : {"default", "peach"}) {
    SkinCheckResult result = CheckSkin(std::string(ZUNPA_DIST_DIR) + "/skin/" + skin + "/");
    EXPECT_TRUE(result.loaded) << skin;
    // ADD_FAILURE records each problem with its skin name and keeps going, so every skin is
    // checked.
    for (const auto& problem : result.problems) ADD_FAILURE() << skin << ": " << problem;
  }
}

TEST(PictureInfo, Headers) {
  // The plain literal stops at its first \x00, leaving 7 bytes, which is too short for a header.
  EXPECT_EQ(ReadPictureInfo("GIF89a\x1e\x00\x0a\x00").format, PictureFormat::Unknown);  // cut short by the literal
  // With all 10 bytes, the width bytes 0x1e 0x00 are read little-endian as 30 and the height as
  // 10.
  PictureInfo gif = ReadPictureInfo(std::string("GIF89a\x1e\x00\x0a\x00", 10));
  EXPECT_EQ(gif.format, PictureFormat::Gif);
  EXPECT_EQ(gif.width, 30);
  EXPECT_EQ(gif.height, 10);
  EXPECT_EQ(ReadPictureInfo("not a picture").format, PictureFormat::Unknown);
  // A missing file gives Missing, which is distinct from Unknown for bytes that are not a picture.
  EXPECT_EQ(ReadPictureFile(std::string(ZUNPA_TEST_DATA) + "/skin/none.png").format, PictureFormat::Missing);
  PictureInfo png = ReadPictureFile(std::string(ZUNPA_TEST_DATA) + "/skin/broken/btn/map.png");
  EXPECT_EQ(png.format, PictureFormat::Png);
  EXPECT_TRUE(png.alpha);
  // OleReadable rejects PNG, matching the "is PNG" problem that CheckSkin reports.
  EXPECT_FALSE(OleReadable(png.format));
}

}  // namespace
