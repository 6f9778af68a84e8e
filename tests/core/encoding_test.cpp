#include <gtest/gtest.h>

#include "common/codepage.h"
#include "service/encoding.h"

namespace {

std::string U8(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

TEST(EncodeUTF8, EscapesAsTheServiceExpects) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"abc123", "abc123"},
      {"a b c", "a+b+c"},
      {"a&b+c#d%e", "a%26b%2Bc%23d%25e"},
      {"x=1?y/z", "x=1?y/z"},
      {"\xC4\xE3", "%E4%BD%A0"},  // GBK of U+4F60
      {"今天 好累", "%E4%BB%8A%E5%A4%A9+%E5%A5%BD%E7%B4%AF"},
      {"", ""},
      // Control bytes never stand raw in a request line.
      {"a\r\nHost: x", "a%0D%0AHost:+x"},
      {"\x01\x07\x1B\t\x7F~", "%01%07%1B%09%7F~"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeUTF8(c.text), c.expected) << c.text;
}

TEST(EscapeRawValue, EscapesWhatWouldBreakTheRequestLine) {
  EXPECT_EQ(EscapeRawValue("ruvo"), "ruvo");
  EXPECT_EQ(EscapeRawValue("Ab+c/d=="), "Ab+c/d==");
  EXPECT_EQ(EscapeRawValue("a b\r\nX: y\x7F"), "a%20b%0D%0AX:%20y%7F");
  EXPECT_EQ(EscapeRawValue("\xC4\xE3"), "\xC4\xE3");
  EXPECT_EQ(EscapeRawValue("1F\xC4\x01", true), "1F%C4%01");
}

TEST(EncodeUTF8, LengthLimitsGiveTheEmptyText) {
  EXPECT_EQ(EncodeUTF8(std::string(999, 'a')), std::string(999, 'a'));
  EXPECT_EQ(EncodeUTF8(std::string(1000, 'a')), "");
  // 666 Chinese characters are 1,998 UTF-8 bytes; 667 are 2,001.
  std::string chinese;
  for (int i = 0; i < 666; ++i) chinese += "\xC4\xE3";
  EXPECT_EQ(EncodeUTF8(chinese).size(), 666u * 9);
  chinese += "\xC4\xE3";
  EXPECT_EQ(EncodeUTF8(chinese), "");
  std::string seven_hundred;
  for (int i = 0; i < 700; ++i) seven_hundred += "\xC4\xE3";
  EXPECT_EQ(EncodeUTF8(seven_hundred), "");
}

TEST(EncodeUTF8, InvalidGbkGivesTheEmptyText) {
  EXPECT_EQ(EncodeUTF8("ab\xC4"), "");  // lead byte without its trail byte
}

TEST(Base64, FollowsRfc4648AndRoundTrips) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFF\xFE\x01", 4), "AP/+AQ=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    EXPECT_EQ(Base64Decode(c.text), c.bytes);
  }
}

TEST(Codepage, GbkAndUtf8ConvertBothWays) {
  // Narrow literals are compiled to GBK; u8 literals stay UTF-8.
  EXPECT_EQ(std::string("你好"), "\xC4\xE3\xBA\xC3");
  EXPECT_EQ(zunpa::Utf8ToGbk(U8(u8"你好")), "\xC4\xE3\xBA\xC3");
  EXPECT_EQ(zunpa::GbkToUtf8("\xC4\xE3\xBA\xC3"), U8(u8"你好"));
  EXPECT_EQ(zunpa::Utf8ToGbk(U8(u8"　")), "\xA1\xA1");  // full-width blank
  EXPECT_EQ(zunpa::Utf8ToGbk("\xFF"), "");         // not UTF-8
}

}  // namespace
