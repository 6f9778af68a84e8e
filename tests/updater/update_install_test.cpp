// Each package from the update server: checked, downloaded with progress,
// verified and installed; and every package the verification must refuse.
#include <windows.h>
#include <commctrl.h>

#include "common/log.h"
#include "service/win/bind_callback.h"
#include "update_support.h"
#include "updater/win/run_pulic.h"

using namespace updtest;
using wintest::FileExists;
using wintest::ReadFile;

namespace {

FILETIME LastWrite(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// Seconds since 1970 of a file time.
long long UnixSeconds(FILETIME t) {
  return static_cast<long long>(((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000000ull) -
         11644473600ll;
}

}  // namespace

TEST_F(UpdaterTest, ChecksDownloadsWithProgressAndInstallsEveryPackage) {
  EXPECT_EQ(u_->CheckVersions(), "222");  // nothing installed yet
  EXPECT_EQ(u_->m_strServerVersion[kMainProgram], kMainVersion);
  EXPECT_EQ(u_->m_strServerVersion[kChatLibrary], kChatVersion);
  EXPECT_EQ(u_->m_strServerVersion[kGiftLibrary], kGiftVersion);

  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(bar);
  for (int p = 0; p < kPackageCount; ++p) {
    SendMessageW(bar, PBM_SETRANGE32, 0, 1);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    CBindCallback progress(INFINITE, bar, u_->m_ullDownloadLimit);
    ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[p], u_->m_strPackageFile[p], &progress)) << p;
    std::string zip = ReadFile(u_->m_strPackageFile[p]);
    EXPECT_EQ(zip, ReadFile(Release(std::string(PackageCode(p)) + ".zip"))) << p;
    EXPECT_EQ(ReadFile(u_->m_strPackageFile[p] + ".sig"), ReadFile(Release(std::string(PackageCode(p)) + ".zip.sig")));
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), static_cast<LRESULT>(zip.size())) << p;
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), static_cast<LRESULT>(zip.size())) << p;
    EXPECT_FALSE(FileExists(u_->m_strDownloadTemp));
  }
  DestroyWindow(bar);

  ASSERT_TRUE(u_->InstallPackages()) << Log();
  // Files of every package, with their times (from the "UT" field) and attributes.
  const char* files[] = {"zunpa.exe", "skin\\default\\config.xml", "image\\face.png", "bin\\GT\\tag.bin",
                         "bin\\GT\\tem.bin", "bin\\GP\\tag.bin", "bin\\GP\\tem.bin", "update.regs"};
  for (const char* file : files) {
    std::string installed = program_.path() + file;
    ASSERT_TRUE(FileExists(installed)) << file;
    if (std::string(file) == "update.regs") continue;
    std::string built = std::string(ZUNPA_DIST) + "\\" + file;
    EXPECT_EQ(ReadFile(installed), ReadFile(built)) << file;
    EXPECT_EQ(UnixSeconds(LastWrite(installed)), UnixSeconds(LastWrite(built))) << file;
    EXPECT_EQ(GetFileAttributesW(Wide(installed).c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << file;
  }
  EXPECT_FALSE(FileExists(program_.path() + "zunpa-cli.exe"));  // not part of a package
  // The versions, the main program's profile, the uninstall entry and the script's value.
  EXPECT_EQ(u_->InstalledFlags(), 7);
  EXPECT_EQ(app_.GetProfileString("main", "version"), kMainVersion);
  EXPECT_EQ(app_.GetProfileString("tuliao", "version"), kChatVersion);
  EXPECT_EQ(app_.GetProfileString("tuli", "version"), kGiftVersion);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\config", "version"), kMainVersion);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuliao", "tag"),
            program_.path() + "bin\\GT\\tag.bin");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuli", "tem"),
            program_.path() + "bin\\GP\\tem.bin");
  EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa",
                          "DisplayVersion"),
            kMainVersion);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpaTest\\Release", "Installed"), "yes");
  // Package files gone, download state cleared, every step logged.
  for (int p = 0; p < kPackageCount; ++p) {
    EXPECT_FALSE(FileExists(u_->m_strPackageFile[p]));
    EXPECT_FALSE(FileExists(u_->m_strPackageFile[p] + ".sig"));
    EXPECT_EQ(app_.GetProfileString(Package(p).section, "download-file", "x"), "");
  }
  std::string log = Log();
  for (const char* text : {"图礼标签升级文件解压成功", "图聊标签升级文件解压成功", "主程序升级文件解压成功",
                           "运行升级注册表文件成功"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
  // Installed: the next check finds everything current.
  Configure();
  EXPECT_EQ(u_->CheckVersions(), "000");
}

TEST_F(UpdaterTest, RefusesEveryPackageThatIsNotTheSignedRelease) {
  struct Case {
    const char* what;
    void (*serve)();
    const char* logged;
  } cases[] = {
      {"a picture chat package served as the picture gift package",
       [] {
         CopyRelease("", "GT.zip", "GP.zip");
         CopyRelease("", "GT.zip.sig", "GP.zip.sig");
       },
       "statement for another package"},
      {"an older signed version served as the newer one",
       [] {
         CopyRelease("old\\", "GP.zip", "GP.zip");
         CopyRelease("old\\", "GP.zip.sig", "GP.zip.sig");
       },
       "statement for another version"},
      {"a flipped byte in the zip",
       [] {
         std::string zip = ReadFile(Innet("GP.zip"));
         zip[zip.size() / 2] ^= 0x01;
         wintest::WriteFile(Innet("GP.zip"), zip);
       },
       "digest does not match"},
      // The server's "not found" page arrives in place of the statement.
      {"a missing statement", [] { DeleteFileW(Wide(Innet("GP.zip.sig")).c_str()); }, "升级文件验证失败"},
      {"a package signed with another key",
       [] {
         CopyRelease("otherkey\\", "GP.zip", "GP.zip");
         CopyRelease("otherkey\\", "GP.zip.sig", "GP.zip.sig");
       },
       "signature does not match"},
      {"a statement cut short",
       [] {
         std::string sig = ReadFile(Innet("GP.zip.sig"));
         wintest::WriteFile(Innet("GP.zip.sig"), sig.substr(0, sig.size() - 10));
       },
       "malformed statement"},
  };
  app_.WriteProfileString("config", "innet", "TRUE");  // the innet test server serves the tampered copy
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetInnet();
    c.serve();
    Configure();
    ASSERT_EQ(u_->CheckVersions().substr(2), "2");
    ASSERT_EQ(u_->m_strServerVersion[kGiftLibrary], kGiftVersion);
    ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], u_->m_strPackageFile[kGiftLibrary], nullptr));
    app_.WriteProfileString("tuli", "download-version", kGiftVersion);
    app_.WriteProfileString("tuli", "download-file", u_->m_strPackageFile[kGiftLibrary].c_str());
    EXPECT_FALSE(u_->InstallPackages());
    // Nothing written, the file deleted, the state cleared, the reason logged.
    EXPECT_FALSE(FileExists(program_.path() + "bin"));
    EXPECT_FALSE(FileExists(u_->m_strPackageFile[kGiftLibrary]));
    EXPECT_FALSE(FileExists(u_->m_strPackageFile[kGiftLibrary] + ".sig"));
    EXPECT_EQ(app_.GetProfileString("tuli", "version"), "");
    EXPECT_EQ(app_.GetProfileString("tuli", "download-version", "x"), "");
    EXPECT_EQ(app_.GetProfileString("tuli", "download-file", "x"), "");
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuli", "tag"), "<missing>");
    std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("图礼标签升级文件解压失败"), std::string::npos);
    DeleteFileW(Wide(program_.path() + "zunpaUpdate.txt").c_str());
  }
  ResetInnet();
}

TEST_F(UpdaterTest, DamagedGiftPackageLeavesTheChatLibraryInstalled) {
  u_->CheckVersions();
  for (int p : {kChatLibrary, kGiftLibrary})
    ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[p], u_->m_strPackageFile[p], nullptr));
  std::string zip = ReadFile(u_->m_strPackageFile[kGiftLibrary]);
  wintest::WriteFile(u_->m_strPackageFile[kGiftLibrary], zip.substr(0, zip.size() / 2));
  EXPECT_FALSE(u_->InstallPackages());
  EXPECT_TRUE(FileExists(program_.path() + "bin\\GT\\tag.bin"));
  EXPECT_FALSE(FileExists(program_.path() + "bin\\GP\\tag.bin"));
  EXPECT_EQ(u_->InstalledFlags(), kChatCurrent);
}

TEST_F(UpdaterTest, DownloadLargerThanTheLimitIsCutAndFails) {
  u_->CheckVersions();
  u_->m_ullDownloadLimit = 100000;  // the main program package is larger
  EXPECT_FALSE(u_->DownloadPackage(u_->m_strFileAddress[kMainProgram], u_->m_strPackageFile[kMainProgram], nullptr));
  EXPECT_FALSE(FileExists(u_->m_strPackageFile[kMainProgram]));
  EXPECT_FALSE(FileExists(u_->m_strDownloadTemp));
  EXPECT_NE(Log().find("下载文件超过大小限制"), std::string::npos);
}

TEST_F(UpdaterTest, VersionRepliesThatAreRefused) {
  app_.WriteProfileString("config", "innet", "TRUE");
  wintest::WriteFile(Innet("GT.version"), "<html><body>500</body></html>");
  wintest::WriteFile(Innet("GP.version"), "1.0.0.1");
  Configure();
  EXPECT_EQ(u_->m_strVersionAddress[kChatLibrary], std::string("http://") + ZUNPA_UPDATE_TEST_INNET_HOST +
                                                       "/product/pc/cells/1/cv/");
  EXPECT_EQ(u_->RequestVersion(kChatLibrary), "");
  EXPECT_EQ(u_->RequestVersion(kGiftLibrary), "");
  EXPECT_EQ(u_->RequestVersion(kMainProgram), kMainVersion);
  std::string log = Log();
  EXPECT_NE(log.find("请求图聊标签版本号异常,返回html错误信息"), std::string::npos) << log;
  EXPECT_NE(log.find("请求图礼标签版本号异常,1.0.0.1"), std::string::npos) << log;
  ResetInnet();
}

TEST_F(UpdaterTest, EarlierDownloadIsInstalledWithoutDownloadingAgain) {
  u_->CheckVersions();
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kChatLibrary], u_->m_strPackageFile[kChatLibrary], nullptr));
  std::string earlier = temp_.path() + "earlier-GT.zip";
  MoveFileW(Wide(u_->m_strPackageFile[kChatLibrary]).c_str(), Wide(earlier).c_str());
  MoveFileW(Wide(u_->m_strPackageFile[kChatLibrary] + ".sig").c_str(), Wide(earlier + ".sig").c_str());
  app_.WriteProfileString("tuliao", "download-version", kChatVersion);
  app_.WriteProfileString("tuliao", "download-file", earlier.c_str());
  // Main program and picture gift current, the picture chat library waiting.
  app_.WriteProfileString("main", "version", kMainVersion);
  app_.WriteProfileString("tuli", "version", kGiftVersion);
  Configure();
  u_->m_strServerVersion = {kMainVersion, kChatVersion, kGiftVersion};
  u_->m_strMode = "010";
  std::array<bool, 3> pending{};
  ASSERT_TRUE(u_->HasPendingDownloads(pending));
  EXPECT_EQ(pending, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(u_->m_strPackageFile[kChatLibrary], earlier);
  EXPECT_TRUE(u_->InstallPackages()) << Log();
  EXPECT_TRUE(FileExists(program_.path() + "bin\\GT\\tem.bin"));
  EXPECT_EQ(app_.GetProfileString("tuliao", "version"), kChatVersion);
  EXPECT_FALSE(FileExists(earlier));
}

TEST_F(UpdaterTest, ProgressWorkerDownloadsForcedAndOptionalPackagesThenInstalls) {
  // A stand-in for the progress dialog: the worker writes the status into 1001,
  // moves the bar 1000, hides the window and ends with WM_CLOSE.
  HWND dialog = CreateWindowExW(0, L"STATIC", L"Zunpa", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                                nullptr, nullptr, nullptr);
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 200, 20, dialog, reinterpret_cast<HMENU>(1000),
                             nullptr, nullptr);
  CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 30, 200, 20, dialog, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  ASSERT_TRUE(dialog && bar);
  app_.WriteProfileString("main", "version", kMainVersion);
  Configure();
  u_->CheckVersions();
  u_->m_strMode = "021";  // picture chat forced, picture gift optional
  u_->SetDialogUpdater();
  HANDLE worker = CreateThread(nullptr, 0, CUpdater::DownloadThread, dialog, 0, nullptr);
  ASSERT_TRUE(worker);
  // The worker sends to the window: keep dispatching until it ends.
  for (DWORD r; (r = MsgWaitForMultipleObjects(1, &worker, FALSE, 60000, QS_ALLINPUT)) != WAIT_OBJECT_0;) {
    ASSERT_EQ(r, static_cast<DWORD>(WAIT_OBJECT_0 + 1)) << "the worker did not end";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  CloseHandle(worker);
  EXPECT_FALSE(IsWindow(dialog));  // closed by WM_CLOSE
  EXPECT_EQ(u_->InstalledFlags(), 7) << Log();
  std::string log = Log();
  for (const char* text : {"下载图聊标签升级文件成功", "静默下载图礼标签升级文件成功", "升级完毕"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
  EXPECT_EQ(log.find("主程序升级文件解压"), std::string::npos);  // not part of this update
}

TEST_F(UpdaterTest, RestartsTheMainProgramOnlyWhenItRanAndIsCurrent) {
  u_->m_strServerVersion[kMainProgram] = kMainVersion;
  app_.WriteProfileString("main", "version", kMainVersion);
  u_->m_dwOwnPid = 1234;
  u_->m_dwOwnTid = 5678;
  EXPECT_FALSE(u_->RestartMainProgram());  // it was not running
  EXPECT_EQ(Log(), "");
  u_->m_bMainRunning = true;
  EXPECT_FALSE(u_->RestartMainProgram());
  EXPECT_NE(Log().find("Zunpa主程序文件不存在"), std::string::npos);
  // A stand-in main program that stays until it is told to quit.
  ASSERT_TRUE(CopyFileW(Wide(ZUNPA_FAKE_UPDATER).c_str(), Wide(program_.path() + "zunpa.exe").c_str(), FALSE));
  ASSERT_TRUE(u_->RestartMainProgram());
  EXPECT_NE(Log().find("重启Zunpa成功"), std::string::npos);
  // Found by name among the processes, with the ids on its command line; then ended.
  bool killed = false;
  CRunPulic script([&killed](const std::string&, const std::string&, int level, const std::string&) {
    killed = killed || level == 2;
  });
  for (int i = 0; i < 50 && !killed; ++i, Sleep(100)) script.ExecuteLine("Process kill /name zunpa.exe");
  EXPECT_TRUE(killed);
  app_.WriteProfileString("main", "version", "1.0.2.3.3");  // installed no longer current: no restart
  EXPECT_FALSE(u_->RestartMainProgram());
}
