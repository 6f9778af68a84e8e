// zunpa.exe loading its tag libraries at start (silent mode: a failed library ends the start).
#include <gtest/gtest.h>
#include <shlwapi.h>

#include "support/ui_support.h"
#include "win/afx.h"

namespace {

// Ends in a backslash, so a library folder is appended as "GT\\" or "GP\\" and the file names
// after that, for example kBin + "GT\\" + "tag.bin".
const std::string kBin = std::string("Z:") + ZUNPA_DIST_DIR + "\\bin\\";

class TagLibraryStartTest : public testing::Test {
 protected:
  // Each test starts from a profile that holds only the silent flag. Register adds the library
  // entries, and TearDown deletes the whole zunpa key so that no entry reaches the next test.
  void SetUp() override {
    profile_.m_strProfileName = "zunpa";
    profile_.SetRegistryKey("RUVO");
    profile_.WriteProfileString("config", "silent", "TRUE");
  }
  void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa"); }

  // Writes both file paths of one section. `folder` must end in a backslash because "tag.bin" and
  // "tem.bin" are appended to it directly.
  void Register(const char* section, const std::string& folder) {
    profile_.WriteProfileString(section, "tag", (folder + "tag.bin").c_str());
    profile_.WriteProfileString(section, "tem", (folder + "tem.bin").c_str());
  }
  // Runs the program until it ends or shows its window (closed then) and returns its log.
  std::string Run() {
    // Started with no arguments, so the library paths come only from the profile entries written
    // before.
    wintest::Process p = wintest::Start(program_.exe(), "");
    // The wait is bounded at 20000 ms, and the log is read only after the run is over and the
    // handle closed.
    wintest::CloseMainWindowAndWait(p, 20000);
    CloseHandle(p.process);
    return program_.Log();
  }

  wintest::ProgramFolder program_;
  CWinApp profile_;
};

TEST_F(TagLibraryStartTest, ShippedLibrariesLoadWithACleanLog) {
  Register("bin\\tuliao", kBin + "GT\\");
  Register("bin\\tuli", kBin + "GP\\");
  std::string log = Run();
  EXPECT_NE(log.find("InitConfig"), std::string::npos) << log;
  // This fragment occurs in the failure line of either section, so one check covers both
  // libraries.
  EXPECT_EQ(log.find("索引失败"), std::string::npos) << log;
  EXPECT_EQ(log.find("加载标签库失败"), std::string::npos) << log;
}

TEST_F(TagLibraryStartTest, BrokenChatLibraryIsLoggedAndEndsASilentStart) {
  // The folder named here does not exist. The bin\\tuliao failure must be logged with code -1,
  // while the valid bin\\tuli library must not be reported.
  Register("bin\\tuliao", program_.path() + "missing\\");
  Register("bin\\tuli", kBin + "GP\\");
  std::string log = Run();
  EXPECT_NE(log.find("------初始化图聊索引失败!错误码:-1"), std::string::npos) << log;
  EXPECT_EQ(log.find("初始化图礼索引失败"), std::string::npos) << log;
  EXPECT_NE(log.find("------加载标签库失败，程序不能启动！"), std::string::npos) << log;
}

TEST_F(TagLibraryStartTest, DamagedGiftLibraryIsLoggedWithItsCode) {
  // Versions that differ: the template file of the other library.
  CreateDirectoryW(Wide(program_.path() + "GP").c_str(), nullptr);
  CopyFileW(Wide(kBin + "GP\\tag.bin").c_str(), Wide(program_.path() + "GP\\tag.bin").c_str(), FALSE);
  // The tag file comes from GP but this template comes from GT. Only bin\\tuli may then be logged
  // as failing, with code -4.
  CopyFileW(Wide(kBin + "GT\\tem.bin").c_str(), Wide(program_.path() + "GP\\tem.bin").c_str(), FALSE);
  Register("bin\\tuliao", kBin + "GT\\");
  Register("bin\\tuli", program_.path() + "GP\\");
  std::string log = Run();
  EXPECT_NE(log.find("------初始化图礼索引失败!错误码:-4"), std::string::npos) << log;
  EXPECT_EQ(log.find("初始化图聊索引失败"), std::string::npos) << log;
  EXPECT_NE(log.find("加载标签库失败"), std::string::npos) << log;
}

TEST_F(TagLibraryStartTest, MissingProfileValuesFailWithoutALogLine) {
  // Only bin\\tuliao is registered and bin\\tuli has no entries. The start must fail with the
  // generic line and no index-failure line.
  Register("bin\\tuliao", kBin + "GT\\");
  std::string log = Run();
  EXPECT_EQ(log.find("索引失败"), std::string::npos) << log;
  EXPECT_NE(log.find("加载标签库失败"), std::string::npos) << log;
}

}  // namespace
