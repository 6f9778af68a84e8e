// What the elevated updater trusts: nothing a user's program or the network
// can change decides what it writes, runs, deletes or rolls back.
#include <windows.h>

#include "update_support.h"
#include "updater/win/run_pulic.h"

using namespace updtest;
using wintest::FileExists;
using wintest::ReadFile;

namespace {

void WriteUserValue(const wchar_t* key, const wchar_t* name, const std::string& value) {
  std::wstring data = Wide(value);
  RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, data.c_str(), static_cast<DWORD>((data.size() + 1) * 2));
}

}  // namespace

// Values under the user's own profile name another program folder, a file to
// delete as the waiting download and another library folder: the updater
// takes its folder from its own path and touches none of them.
TEST_F(UpdaterTest, UserProfileValuesDoNotSteerTheUpdater) {
  wintest::TempFolder elsewhere;
  std::string victim = elsewhere.path() + "victim.zip";
  wintest::WriteFile(victim, "the user's file");
  WriteUserValue(L"Software\\RUVO", L"zunpaFolder", elsewhere.path());
  for (const wchar_t* section : {L"Software\\RUVO\\zunpaUpdate\\tuliao", L"Software\\RUVO\\zunpaUpdate\\main"}) {
    WriteUserValue(section, L"download-version", kChatVersion);
    WriteUserValue(section, L"download-file", victim);
    WriteUserValue(section, L"version", kChatVersion);
    WriteUserValue(section, L"tag", elsewhere.path() + "GT\\tag.bin");
  }
  CUpdater real(app_);
  real.SetUpPaths(ZUNPA_UPDATE_TEST_HOST, ZUNPA_UPDATE_TEST_INNET_HOST);
  wchar_t own[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::string ownFolder = Narrow(own);
  ownFolder.erase(ownFolder.find_last_of('\\') + 1);
  EXPECT_EQ(real.m_strAppFolder, ownFolder);
  EXPECT_EQ(real.m_strUpdateFolder, ownFolder + "update\\");
  EXPECT_EQ(real.m_strPackageFile[kChatLibrary], ownFolder + "update\\GT.zip");
  EXPECT_EQ(real.m_strInstalledVersion[kChatLibrary], "");  // the user's "version" is not the installed one
  EXPECT_EQ(real.LibraryFile(kChatLibrary, "tag"), ownFolder + "bin\\GT\\tag.bin");

  // A whole run of the engine on the test's program folder with those values in place.
  Configure();
  EXPECT_EQ(u_->CheckVersions(), "222");
  std::array<bool, 3> pending{};
  EXPECT_FALSE(u_->HasPendingDownloads(pending));
  for (int p : {kChatLibrary, kGiftLibrary})
    ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[p], u_->m_strPackageFile[p]));
  EXPECT_TRUE(u_->InstallPackages()) << Log();
  EXPECT_EQ(ReadFile(victim), "the user's file");
  EXPECT_FALSE(FileExists(elsewhere.path() + "GT"));
  EXPECT_TRUE(FileExists(program_.path() + "bin\\GT\\tag.bin"));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuliao", "tag"),
            program_.path() + "bin\\GT\\tag.bin");
}

// The package is opened once: while it is verified and unpacked nobody can
// write, replace or delete it, and the bytes unpacked are the bytes verified.
TEST_F(UpdaterTest, PackageIsVerifiedAndUnpackedThroughOneHandle) {
  u_->CheckVersions();
  std::string zip = u_->m_strPackageFile[kGiftLibrary];
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], zip));
  HANDLE file = CreateFileW(Wide(zip).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  uint64_t release = 0;
  ASSERT_TRUE(u_->VerifyPackageFile(file, zip, kGiftLibrary, release)) << Log();
  EXPECT_EQ(release, 1000000000008u);
  // A swap between the check and the unpacking is refused by the system.
  std::string other = program_.path() + "other.zip";
  wintest::WriteFile(other, ReadFile(Release("GT.zip")));
  HANDLE writer = CreateFileW(Wide(zip).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_FALSE(MoveFileExW(Wide(other).c_str(), Wide(zip).c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(DeleteFileW(Wide(zip).c_str()));
  EXPECT_TRUE(u_->UnzipPackage(file, program_.path() + "bin\\GP\\", kGiftLibrary));
  CloseHandle(file);
  EXPECT_EQ(ReadFile(program_.path() + "bin\\GP\\tag.bin"), ReadFile(std::string(ZUNPA_DIST) + "\\bin\\GP\\tag.bin"));

  // A package replaced before the installation opens it fails its digest.
  ASSERT_TRUE(DeleteFileW(Wide(program_.path() + "bin\\GP\\tag.bin").c_str()));
  wintest::WriteFile(zip, ReadFile(Release("GT.zip")));
  SetState("tuli", "download-version", kGiftVersion);
  EXPECT_FALSE(u_->InstallPackages());
  EXPECT_NE(Log().find("digest does not match"), std::string::npos);
  EXPECT_FALSE(FileExists(program_.path() + "bin\\GP\\tag.bin"));
}

// Never backwards: an older version is no update, and an older release,
// correctly signed, is refused even when the installation needs a repair.
TEST_F(UpdaterTest, OlderSignedReleaseIsRefused) {
  u_->CheckVersions();
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], u_->m_strPackageFile[kGiftLibrary]));
  ASSERT_TRUE(u_->InstallPackages()) << Log();
  EXPECT_EQ(StateValue("tuli", "release"), "1000000000008");
  // The older release (its own version text, package and statement).
  for (const char* ext : {".zip", ".zip.sig2", ".version"}) CopyRelease("old\\", std::string("GP") + ext, std::string("GP") + ext);
  Configure();
  ServeInnetCopyAsPublic();
  EXPECT_EQ(u_->CheckVersions().substr(2), "0") << "an older version is not an update";
  // The library broken: a forced repair takes whatever the server announces, but not an older release.
  ASSERT_TRUE(DeleteFileW(Wide(program_.path() + "bin\\GP\\tem.bin").c_str()));
  std::string tag = ReadFile(program_.path() + "bin\\GP\\tag.bin");
  EXPECT_EQ(u_->CheckVersions().substr(2), "2");
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], u_->m_strPackageFile[kGiftLibrary]));
  EXPECT_FALSE(u_->InstallPackages());
  EXPECT_NE(Log().find("statement for an older release"), std::string::npos) << Log();
  EXPECT_EQ(StateValue("tuli", "version"), kGiftVersion);
  EXPECT_EQ(StateValue("tuli", "release"), "1000000000008");
  EXPECT_EQ(ReadFile(program_.path() + "bin\\GP\\tag.bin"), tag);
  // The same release again is a repair and is taken.
  ResetInnet();
  Configure();
  ServeInnetCopyAsPublic();
  EXPECT_EQ(u_->CheckVersions().substr(2), "2");
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], u_->m_strPackageFile[kGiftLibrary]));
  EXPECT_TRUE(u_->InstallPackages()) << Log();
  EXPECT_TRUE(FileExists(program_.path() + "bin\\GP\\tem.bin"));
}

// The registry script runs only from the verified main program package of this
// run; one left in the program folder never runs and is removed.
TEST_F(UpdaterTest, StaleScriptInTheProgramFolderIsNotRun) {
  wintest::WriteFile(program_.path() + "update.regs",
                     "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Stale /v ran /d yes /t REG_SZ\r\n");
  u_->CheckVersions();
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], u_->m_strPackageFile[kGiftLibrary])) << Log();
  ASSERT_TRUE(u_->InstallPackages()) << Log();
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpaTest\\Stale", "ran"), "<missing>");
  EXPECT_FALSE(FileExists(program_.path() + "update.regs"));
  EXPECT_EQ(Log().find("运行升级注册表文件"), std::string::npos);
  // The main program package's own script runs from its verified bytes.
  wintest::WriteFile(program_.path() + "update.regs",
                     "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Stale /v ran /d yes /t REG_SZ\r\n");
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kMainProgram], u_->m_strPackageFile[kMainProgram])) << Log();
  ASSERT_TRUE(u_->InstallPackages()) << Log();
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpaTest\\Release", "Installed"), "yes");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpaTest\\Stale", "ran"), "<missing>");
  EXPECT_FALSE(FileExists(program_.path() + "update.regs"));
}

// A file that cannot be replaced part-way through leaves the old program whole:
// the files already put in place are put back, the new ones removed.
TEST_F(UpdaterTest, LockedFileMidInstallLeavesTheOldProgramWhole) {
  const char* old[][2] = {{"image\\face.png", "old face"}, {"skin\\default\\config.xml", "old skin"},
                          {"zunpa.exe", "old program"}};
  for (const auto& f : old) {
    CreateDirectoryW(Wide(program_.path() + "image").c_str(), nullptr);
    CreateDirectoryW(Wide(program_.path() + "skin").c_str(), nullptr);
    CreateDirectoryW(Wide(program_.path() + "skin\\default").c_str(), nullptr);
    wintest::WriteFile(program_.path() + f[0], f[1]);
  }
  // The program file is in use (the last of the three in the archive's order).
  HANDLE locked = CreateFileW(Wide(program_.path() + "zunpa.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  u_->CheckVersions();
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kMainProgram], u_->m_strPackageFile[kMainProgram]));
  EXPECT_FALSE(u_->InstallPackages());
  CloseHandle(locked);
  for (const auto& f : old) EXPECT_EQ(ReadFile(program_.path() + f[0]), f[1]) << f[0];
  // Nothing new stays, and nothing staged or set aside.
  for (const char* file : {"zunpaUpdate.exe.temp", "image\\err.png", "image\\face.png.zunpa-old",
                           "zunpa.exe.zunpa-new", "skin\\default\\config.xml.zunpa-old"})
    EXPECT_FALSE(FileExists(program_.path() + file)) << file;
  EXPECT_EQ(StateValue("main", "version"), "<missing>");
  EXPECT_NE(Log().find("主程序升级文件解压失败"), std::string::npos);
}

// A download that stalls (no bytes) ends by the stall limit, one that goes on
// too long by its deadline; both fail and leave nothing behind.
TEST_F(UpdaterTest, StalledDownloadEndsByItsLimits) {
  u_->CheckVersions();
  SetServerDelay(ZUNPA_UPDATE_TEST_HOST, 8000);
  u_->m_dwStallLimitMs = 1500;
  DWORD begin = GetTickCount();
  EXPECT_FALSE(u_->DownloadPackage(u_->m_strFileAddress[kChatLibrary], u_->m_strPackageFile[kChatLibrary]));
  DWORD stalled = GetTickCount() - begin;
  u_->m_dwStallLimitMs = 60000;
  u_->m_dwDownloadDeadlineMs = 1500;
  begin = GetTickCount();
  EXPECT_FALSE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], u_->m_strPackageFile[kGiftLibrary]));
  DWORD late = GetTickCount() - begin;
  SetServerDelay(ZUNPA_UPDATE_TEST_HOST, 0);
  EXPECT_LT(stalled, 6000u);
  EXPECT_LT(late, 6000u);
  EXPECT_FALSE(FileExists(u_->m_strPackageFile[kChatLibrary]));
  EXPECT_FALSE(FileExists(u_->m_strPackageFile[kGiftLibrary]));
  std::string log = Log();
  EXPECT_NE(log.find("下载停滞"), std::string::npos) << log;
  EXPECT_NE(log.find("下载超时"), std::string::npos) << log;
}

// A link below the destination folder (here the library folder itself) is
// never followed: nothing is written where it points.
TEST_F(UpdaterTest, LinkInsideTheDestinationIsNotFollowed) {
  wintest::TempFolder elsewhere;
  CreateDirectoryW(Wide(program_.path() + "bin").c_str(), nullptr);
  std::wstring link = Wide(program_.path() + "bin\\GT");
  if (!CreateSymbolicLinkW(link.c_str(), Wide(elsewhere.path()).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES ||
      !(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "symbolic links cannot be made here";
  u_->CheckVersions();
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kChatLibrary], u_->m_strPackageFile[kChatLibrary]));
  EXPECT_FALSE(u_->InstallPackages());
  EXPECT_FALSE(FileExists(elsewhere.path() + "tag.bin"));
  EXPECT_FALSE(FileExists(elsewhere.path() + "tag.bin.zunpa-new"));
  RemoveDirectoryW(link.c_str());
}
