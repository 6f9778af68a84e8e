/*
 * Checks how the updater's command line is read: ParseUpdaterIds takes the /pID and /tID numbers
 * in either order, and CommandLineText and CommandLineNumber read one named option as text or as a
 * number.
 */
#include <gtest/gtest.h>

#include "app/updater_ids.h"
#include "common/command_line.h"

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
  // A missing or non-numeric value gives 0, and a number ends at its first non-digit, so "/pID
  // 12x/tID 9" still yields 12 and 9.
  for (const auto& c : cases) {
    UpdaterIds ids = ParseUpdaterIds(c.line);
    EXPECT_EQ(ids.pid, c.pid) << c.line;
    EXPECT_EQ(ids.tid, c.tid) << c.line;
  }
}

TEST(CommandLineText, ReadsTheRepairRequestOfTheUpdatersCommandLine) {
  struct Case {
    const char* line;
    const char* up;
    long pid;
  } cases[] = {
      {" /pID 1234 /tID 5678 /up 002", "002", 1234},
      {" /pID 1234 /tID 5678", "", 1234},
      {"/up  020  /pID 7", "020", 7},
      {"/UP 022 /Pid 3", "", 0},  // names are case-sensitive
      {"/up 2", "2", 0},
  };
  // The /up value stays text, so leading zeros as in "002" survive; an absent option gives an
  // empty string or 0.
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLineText(c.line, "up"), c.up) << c.line;
    EXPECT_EQ(CommandLineNumber(c.line, "pID"), c.pid) << c.line;
  }
}
