// The diagnostic log on Windows: shared access, read-only file, system messages.
#include <gtest/gtest.h>

#include "common/log.h"
#include "common/syserror.h"
#include "support/win_test_support.h"
#include "win/afx.h"

namespace {

// The log is redirected to a file in a temporary folder and restored afterwards. TearDown clears
// any read-only attribute a test set, so that the folder can be removed.
class WinLogTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_strLogFile;
    g_strLogFile = folder_.path() + "log.txt";
  }
  void TearDown() override {
    SetFileAttributesW(Wide(g_strLogFile).c_str(), FILE_ATTRIBUTE_NORMAL);
    g_strLogFile = saved_;
  }
  std::string saved_;
  wintest::TempFolder folder_;
};

TEST_F(WinLogTest, GbkRecordsWhileAnotherProcessHoldsTheFileOpen) {
  HANDLE reader = CreateFileW(Wide(g_strLogFile).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Writing must succeed while another handle shares the file for reading and writing. The record
  // is expected to start with CRLF and to end with a run of dashes followed by the message's GBK
  // bytes.
  EXPECT_TRUE(WriteLog("关闭升级程序完毕"));
  CloseHandle(reader);
  std::string text = wintest::ReadFile(g_strLogFile);
  EXPECT_EQ(text.substr(0, 2), "\r\n");
  EXPECT_EQ(text.substr(text.size() - 22), "------\xB9\xD8\xB1\xD5\xC9\xFD\xBC\xB6\xB3\xCC\xD0\xF2\xCD\xEA\xB1\xCF");
}

TEST_F(WinLogTest, AFileThatCannotBeOpenedDropsRecordsWithoutFailing) {
  WriteLog("before");
  std::string before = wintest::ReadFile(g_strLogFile);
  // Held exclusively by another program.
  HANDLE exclusive = CreateFileW(Wide(g_strLogFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  // A file that cannot be opened drops the record, yet WriteLog still reports success, and the
  // file keeps its earlier contents.
  EXPECT_TRUE(WriteLog("dropped"));
  CloseHandle(exclusive);
  EXPECT_EQ(wintest::ReadFile(g_strLogFile), before);

  // Read-only (where the attribute is enforced: Wine running as root ignores it).
  SetFileAttributesW(Wide(g_strLogFile).c_str(), FILE_ATTRIBUTE_READONLY);
  HANDLE probe = CreateFileW(Wide(g_strLogFile).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // If a write handle can still be opened, the read-only attribute is not enforced here and the
  // test is skipped.
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    GTEST_SKIP() << "read-only attribute not enforced here";
  }
  EXPECT_TRUE(WriteLog("dropped"));
  EXPECT_EQ(wintest::ReadFile(g_strLogFile), before);
}

TEST(ErrorText, SystemMessagesWithoutTrailingLineBreak) {
  std::string text = ErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  // The system message comes back without its trailing line break, and a code with no message
  // gives an empty string.
  EXPECT_EQ(ErrorText(0x2FFFFFFF), "");
}

}  // namespace
