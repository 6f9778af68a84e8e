#include <gtest/gtest.h>

#include "app/updater_ids.h"

TEST(ParseUpdaterIds, ReadsTheIdsTheUpdaterPasses) {
  struct Case {
    const char* line;
    long pid, tid;
  } cases[] = {
      {"/pID 1234 /tID 5678", 1234, 5678},
      {"\"C:\\zunpa\\zunpa.exe\" /pID 1234 /tID 5678", 1234, 5678},
      {" /tID 42 /pID   7  ", 7, 42},
      {"", 0, 0},
      {"/pID abc /tID", 0, 0},
      {"/pID 12x/tID 9", 12, 9},
  };
  for (const auto& c : cases) {
    UpdaterIds ids = ParseUpdaterIds(c.line);
    EXPECT_EQ(ids.pid, c.pid) << c.line;
    EXPECT_EQ(ids.tid, c.tid) << c.line;
  }
}
