#include <gtest/gtest.h>

#include "updater/version.h"

TEST(CompareVersion, DigitOfEachPackage) {
  struct Case {
    const char *server, *installed;
    int package, digit;
  } cases[] = {
      {"1.0.2.3.5", "1.0.2.3.4", kMainProgram, 1},  // a newer build: optional
      {"1.0.2.4.4", "1.0.2.3.4", kMainProgram, 2},  // part 4 differs: forced
      {"1.0.2.3.4", "1.0.2.3.5", kMainProgram, 0},  // an older build is never an update
      {"1.0.2.3.4", "1.0.2.4.4", kMainProgram, 0},
      {"9.9.2.3.4", "1.0.2.3.5", kMainProgram, 0},  // parts 1 and 2 do not order it either
      {"1.0.2.3.x", "1.0.2.3.5", kMainProgram, 1},  // cannot be ordered: any difference counts
      {"1.0.3.3.4", "1.0.2.3.4", kMainProgram, 2},  // part 3 differs: forced
      {"1.0.2.3.4", "9.9.2.3.4", kMainProgram, 0},  // parts 1 and 2 are not compared
      {"1.0.2.3.A", "1.0.2.3.a", kMainProgram, 0},  // without regard to case
      {"1.0.2.3.4", "1.0.2.3", kMainProgram, 2},    // installed not five parts
      {"1.0.2.3.4", "", kMainProgram, 2},
      {"", "1.0.2.3.4", kMainProgram, 0},  // no server version: nothing decided
      {"1.0.0.1", "1.0.0.0.1", kMainProgram, 0},  // server not five parts
      {"1.0.0.0.7", "1.0.0.0.6", kChatLibrary, 1},
      {"1.0.0.0.7", "", kGiftLibrary, 2},
      {"1.0.0.0.7", "1.0.0.7", kGiftLibrary, 1},
      {"1.0.0.0.7", "1.0.0.0.7", kChatLibrary, 0},
      {"1.0.0.0.B", "1.0.0.0.b", kChatLibrary, 0},
      {"1.0.0.0.6", "1.0.0.0.7", kChatLibrary, 0},   // an older server version is not an update
      {"1.0.0.0.10", "1.0.0.0.9", kChatLibrary, 1},  // parts compared as numbers
      {"0.9.9.9.9", "1.0.0.0.0", kGiftLibrary, 0},
      {"1.0.0.0", "x", kChatLibrary, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareVersion(c.server, c.installed, c.package), c.digit)
        << c.server << " vs " << c.installed << " package " << c.package;
}

TEST(ReleaseNumber, OfAVersionAndItsOrder) {
  EXPECT_EQ(ReleaseNumberOfVersion("1.0.0.0.7"), 1000000000007ull);
  EXPECT_EQ(ReleaseNumberOfVersion("2.2.0.1.1"), 2002000001001ull);
  EXPECT_EQ(ReleaseNumberOfVersion("999.999.999.999.999"), 999999999999999ull);
  for (const char* unordered : {"1.0.0.0.1000", "1.0.0.0", "1.0.0.0.a", "1.0.0..1", "", "1.0.0.0.-1"})
    EXPECT_EQ(ReleaseNumberOfVersion(unordered), 0u) << unordered;
  // Newer versions get higher numbers.
  EXPECT_LT(ReleaseNumberOfVersion("1.0.0.0.999"), ReleaseNumberOfVersion("1.0.0.1.0"));
  EXPECT_TRUE(IsOlderVersion("1.0.0.0.9", "1.0.0.0.10", kChatLibrary));
  EXPECT_FALSE(IsOlderVersion("1.0.0.0.10", "1.0.0.0.9", kChatLibrary));
  EXPECT_FALSE(IsOlderVersion("1.0.0.0.9", "1.0.0.0.9", kChatLibrary));
}

TEST(VersionReply, HtmlShortAndTrimmed) {
  EXPECT_EQ(CheckVersionReply("<html>1.0.0.0.1</html>"), VersionReply::Html);
  EXPECT_EQ(CheckVersionReply("1.0.0.1"), VersionReply::TooShort);
  EXPECT_EQ(CheckVersionReply(std::string("1.0.0\0.0.1", 11)), VersionReply::TooShort);  // up to the first zero
  EXPECT_EQ(CheckVersionReply("1.0.0.0.1"), VersionReply::Ok);
  EXPECT_EQ(TrimVersion("\n 1.0.0.0.1\r\n"), "1.0.0.0.1");
  EXPECT_EQ(TrimVersion("\t\n"), "");
}

TEST(UpdateMode, RepairRequestAndForcedUpdate) {
  EXPECT_EQ(FormatMode({0, 1, 2}), "012");
  EXPECT_EQ(ApplyRepairRequest("000", "002"), "002");
  EXPECT_EQ(ApplyRepairRequest("000", "222"), "022");  // position 0 of the request is not used
  EXPECT_EQ(ApplyRepairRequest("100", "020"), "120");
  EXPECT_EQ(ApplyRepairRequest("000", "2"), "000");  // one digit raises nothing
  EXPECT_EQ(ApplyRepairRequest("000", ""), "000");
  EXPECT_TRUE(HasForcedUpdate("002"));
  EXPECT_FALSE(HasForcedUpdate("011"));
  EXPECT_FALSE(HasForcedUpdate(""));
}

TEST(InstalledFlags, ExactComparisonPerPackage) {
  EXPECT_EQ(InstalledFlags({"1.0.0.0.1", "a", "b"}, {"1.0.0.0.1", "a", "b"}), 7);
  EXPECT_EQ(InstalledFlags({"1.0.0.0.1", "a", "b"}, {"1.0.0.0.2", "a", "B"}), kChatCurrent);
  EXPECT_EQ(InstalledFlags({"x", "a", "b"}, {"x", "c", "b"}), kMainCurrent | kGiftCurrent);
}

TEST(PackageCode, ShortNames) {
  EXPECT_STREQ(PackageCode(kMainProgram), "ZP");
  EXPECT_STREQ(PackageCode(kChatLibrary), "GT");
  EXPECT_STREQ(PackageCode(kGiftLibrary), "GP");
  EXPECT_EQ(PackageFromCode("GP"), kGiftLibrary);
  EXPECT_EQ(PackageFromCode("gp"), -1);
}
