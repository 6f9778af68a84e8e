/*
 * Checks the record text of the log and how WriteLog uses the file named by the global
 * g_strLogFile. A record is a CR LF, a time stamp, six dashes, then the message with each bare
 * newline turned into CR LF. WriteLog appends, makes the file again after it is deleted, and still
 * reports success when no path is set.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

#include "common/log.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogRecord, HasLineBreakStampSeparatorAndMessage) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0; tm_isdst of -1 lets mktime choose daylight saving,
  // so the stamp shows these same fields.
  t.tm_year = 110, t.tm_mon = 4, t.tm_mday = 17, t.tm_hour = 9, t.tm_min = 3, t.tm_sec = 26, t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  EXPECT_EQ(zunpa::FormatLogRecord(when, "InitConfig 失败,程序退出"),
            "\r\n2010/05/17 09:03:26 ------InitConfig \xCA\xA7\xB0\xDC,\xB3\xCC\xD0\xF2\xCD\xCB\xB3\xF6");
  // A bare "\n" inside the message becomes "\r\n", the same break that starts each record.
  EXPECT_EQ(zunpa::FormatLogRecord(when, "two\nlines"), "\r\n2010/05/17 09:03:26 ------two\r\nlines");
}

TEST(WriteLog, AppendsRecordsAndRecreatesADeletedFile) {
  std::string saved = g_strLogFile;
  // The global log path is pointed at a temporary file, then removed so that only this test's two
  // records are read back.
  g_strLogFile = testing::TempDir() + "zunpa_log_test.txt";
  std::remove(g_strLogFile.c_str());
  EXPECT_TRUE(WriteLog("first"));
  EXPECT_TRUE(WriteLog("second\nline"));
  std::string text = ReadAll(g_strLogFile);
  std::regex pattern(
      "\r\n\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d ------first"
      "\r\n\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d ------second\r\nline");
  EXPECT_TRUE(std::regex_match(text, pattern)) << text;
  std::remove(g_strLogFile.c_str());
  EXPECT_TRUE(WriteLog("again"));
  EXPECT_NE(ReadAll(g_strLogFile).find("------again"), std::string::npos);
  std::remove(g_strLogFile.c_str());
  // The global is restored because other tests share it.
  g_strLogFile = saved;
}

TEST(WriteLog, WithoutAPathTheRecordIsDropped) {
  std::string saved = g_strLogFile;
  g_strLogFile.clear();
  // With no path the record is lost, but WriteLog still returns true.
  EXPECT_TRUE(WriteLog("lost"));
  g_strLogFile = saved;
}

}  // namespace
