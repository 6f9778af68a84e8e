// Closing the updater and replacing its program file, with a stand-in updater process.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/win/config.h"
#include "common/log.h"
#include "support/win_test_support.h"
#include "win/afx.h"

namespace {

class UpdaterLinkTest : public testing::Test {
 protected:
  // Points the globals at a fresh folder, so the log and zunpaUpdate.exe land there. The ids are
  // zeroed so that each test sets only the updater it means. The wait is reset to 10000 ms because
  // one test shortens it.
  void SetUp() override {
    g_strAppFolder = folder_.path();
    g_strLogFile = folder_.path() + "log.txt";
    g_nUpdaterPid = g_nUpdaterTid = 0;
    g_dwCloseUpdaterWaitMs = 10000;
  }
  void TearDown() override { g_strLogFile.clear(); }
  // Tests that expect an empty log compare against "", which holds when nothing was written during
  // the test.
  std::string Log() { return wintest::ReadFile(g_strLogFile); }

  CWinApp app_;
  wintest::TempFolder folder_;
};

TEST_F(UpdaterLinkTest, CloseUpdaterAsksItToQuit) {
  wintest::Process p = wintest::Start(ZUNPA_FAKE_UPDATER, "", true);
  ASSERT_TRUE(p.process);
  // CloseUpdater finds the process only through these two globals. Its 0 result must mean the
  // process has already ended, because the exit code below is read with no wait.
  g_nUpdaterPid = static_cast<long>(p.pid);
  g_nUpdaterTid = static_cast<long>(p.tid);
  EXPECT_EQ(CloseUpdater(), 0);
  EXPECT_EQ(wintest::WaitExit(p, 0), 0);
  EXPECT_NE(Log().find("------关闭升级程序完毕"), std::string::npos);
  CloseHandle(p.process);
}

TEST_F(UpdaterLinkTest, AnUpdaterThatIgnoresTheRequestIsTerminatedByName) {
  wintest::Process p = wintest::Start(ZUNPA_FAKE_UPDATER, " --ignore-quit", true);
  ASSERT_TRUE(p.process);
  g_nUpdaterPid = static_cast<long>(p.pid);
  g_nUpdaterTid = static_cast<long>(p.tid);
  // With --ignore-quit the process keeps running. The 300 ms wait lets CloseUpdater give up
  // quickly with -1, after which KillUpdaterByName must end the process within 5000 ms.
  g_dwCloseUpdaterWaitMs = 300;
  EXPECT_EQ(CloseUpdater(), -1);
  EXPECT_NE(KillUpdaterByName(), 0);
  EXPECT_EQ(wintest::WaitExit(p, 5000), 0);
  EXPECT_NE(Log().find("------关闭升级程序完毕"), std::string::npos);
  CloseHandle(p.process);
}

TEST_F(UpdaterLinkTest, NoUpdaterAtAll) {
  // No running process has this pid, so both calls fail (-1 and 1) and neither of them writes a
  // log line.
  g_nUpdaterPid = 0x7FFFFFF0;
  EXPECT_EQ(CloseUpdater(), -1);
  EXPECT_EQ(KillUpdaterByName(), 1);
  EXPECT_EQ(Log(), "");
}

TEST_F(UpdaterLinkTest, WaitingUpdaterFileReplacesTheRunningOne) {
  std::string program = folder_.path() + "zunpaUpdate.exe";
  ASSERT_TRUE(CopyFileW(Wide(ZUNPA_FAKE_UPDATER).c_str(), Wide(program).c_str(), FALSE));
  wintest::Process p = wintest::Start(program, "", true);
  ASSERT_TRUE(p.process);
  // The waiting file is the program path plus ".temp". Its content must replace zunpaUpdate.exe
  // and the .temp file must be gone afterwards.
  wintest::WriteFile(program + ".temp", "NEW UPDATER");
  // The ids come from /pID and /tID on the command line, and g_nUpdaterPid must take this pid.
  app_.m_strCmdLine = Fmt("/pID %lu /tID %lu", p.pid, p.tid);
  EXPECT_TRUE(ReplacePendingUpdater());
  EXPECT_EQ(g_nUpdaterPid, static_cast<long>(p.pid));
  EXPECT_EQ(wintest::WaitExit(p, 0), 0);
  EXPECT_EQ(wintest::ReadFile(program), "NEW UPDATER");
  EXPECT_FALSE(wintest::FileExists(program + ".temp"));
  CloseHandle(p.process);
}

TEST_F(UpdaterLinkTest, WithoutIdsTheUpdaterIsFoundByName) {
  std::string program = folder_.path() + "zunpaUpdate.exe";
  ASSERT_TRUE(CopyFileW(Wide(ZUNPA_FAKE_UPDATER).c_str(), Wide(program).c_str(), FALSE));
  wintest::Process p = wintest::Start(program, " --ignore-quit", true);
  wintest::WriteFile(program + ".temp", "NEW");
  // Without /pID the ids are unknown. The replacement must still succeed, and the process that
  // ignores the quit request must still end within 5000 ms.
  app_.m_strCmdLine = "/something";
  EXPECT_TRUE(ReplacePendingUpdater());
  EXPECT_EQ(wintest::WaitExit(p, 5000), 0);
  EXPECT_EQ(wintest::ReadFile(program), "NEW");
  CloseHandle(p.process);
}

TEST_F(UpdaterLinkTest, MissingProgramFileIsReplacedAllTheSame) {
  std::string program = folder_.path() + "zunpaUpdate.exe";
  // No program file exists and nothing runs, yet the .temp content must still become
  // zunpaUpdate.exe with no copy-error line.
  wintest::WriteFile(program + ".temp", "NEW");
  EXPECT_TRUE(ReplacePendingUpdater());
  EXPECT_EQ(wintest::ReadFile(program), "NEW");
  EXPECT_FALSE(wintest::FileExists(program + ".temp"));
  EXPECT_EQ(Log().find("拷贝文件出错"), std::string::npos);
}

// A waiting file that cannot be put in place is logged, the old updater kept,
// and the program starts (at every start it tries again).
TEST_F(UpdaterLinkTest, FailedReplacementKeepsTheOldUpdaterAndStarts) {
  std::string program = folder_.path() + "zunpaUpdate.exe";
  CreateDirectoryW(Wide(program).c_str(), nullptr);  // a folder in the way: nothing can replace it
  wintest::WriteFile(program + ".temp", "NEW");
  // The call returns true even when the copy fails. The .temp file stays in place, and the log
  // line names the program path that could not be written.
  EXPECT_TRUE(ReplacePendingUpdater());
  EXPECT_TRUE(wintest::FileExists(program + ".temp"));
  EXPECT_NE(Log().find("------拷贝文件出错 " + program), std::string::npos);
  RemoveDirectoryW(Wide(program).c_str());
}

TEST_F(UpdaterLinkTest, NothingWaitingNothingDone) {
  // With no .temp file the call returns true and writes nothing to the log.
  EXPECT_TRUE(ReplacePendingUpdater());
  EXPECT_EQ(Log(), "");
}

}  // namespace
