#include <gtest/gtest.h>

#include <string>

#include "updater/update_results.h"
#include "updater/version.h"

namespace {

std::string Text(const char* text) { return text ? text : "<none>"; }

}  // namespace

TEST(UpdateResults, OptionalUpdateReportsThePackagesItConcerned) {
  struct Case {
    const char* mode;
    int flags;
    const char* result;
  } cases[] = {
      {"100", 7, "升级成功！"}, {"100", 3, "升级失败！"},  // the main program decides
      {"110", 4, "升级成功！"},                             // ... even with a library still old
      {"010", 2, "升级成功！"}, {"010", 5, "升级失败！"},
      {"011", 2, "升级成功！"},                             // the picture chat library decides first
      {"001", 1, "升级成功！"}, {"001", 6, "升级失败！"},
      {"000", 0, "升级成功！"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(OptionalUpdateResult(c.mode, c.flags)), c.result) << c.mode << " " << c.flags;
}

TEST(UpdateResults, ForcedUpdateNeedsTheMainProgramCurrent) {
  struct Case {
    const char* mode;
    int flags;
    const char* result;
  } cases[] = {
      {"200", 4, "升级成功！"}, {"200", 3, "升级失败！"},
      {"020", 6, "升级成功！"}, {"020", 4, "升级失败！"}, {"020", 2, "升级失败！"},  // main program version old
      {"002", 5, "升级成功！"}, {"022", 5, "升级失败！"},
      {"120", 6, "<none>"},  // an optional main program build: no box
  };
  for (const auto& c : cases) EXPECT_EQ(Text(ForcedUpdateResult(c.mode, c.flags)), c.result) << c.mode << " " << c.flags;
}

TEST(UpdateResults, LibraryNoticeAndRestartOrder) {
  EXPECT_TRUE(LibrariesReplaced("010", kChatCurrent));
  EXPECT_TRUE(LibrariesReplaced("001", kGiftCurrent | kMainCurrent));
  EXPECT_FALSE(LibrariesReplaced("010", kGiftCurrent));  // the gift library was not part of it
  EXPECT_FALSE(LibrariesReplaced("000", 7));
  EXPECT_FALSE(LibrariesReplaced("011", kMainCurrent));  // neither installed
  EXPECT_TRUE(RestartBeforeResult("200"));
  EXPECT_TRUE(RestartBeforeResult("210"));
  EXPECT_TRUE(RestartBeforeResult("100"));
  EXPECT_FALSE(RestartBeforeResult("020"));
  EXPECT_FALSE(RestartBeforeResult("002"));
}
