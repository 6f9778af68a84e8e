// Each package from the update server: checked, downloaded with progress,
// verified and installed; and every package the verification must refuse.
#include <windows.h>
#include <commctrl.h>

#include "common/log.h"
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
    ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[p], u_->m_strPackageFile[p], bar)) << p;
    std::string zip = ReadFile(u_->m_strPackageFile[p]);
    EXPECT_EQ(zip, ReadFile(Release(std::string(PackageCode(p)) + ".zip"))) << p;
    EXPECT_EQ(ReadFile(u_->m_strPackageFile[p] + ".sig2"), ReadFile(Release(std::string(PackageCode(p)) + ".zip.sig2")));
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), static_cast<LRESULT>(zip.size())) << p;
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), static_cast<LRESULT>(zip.size())) << p;
    EXPECT_FALSE(FileExists(u_->m_strDownloadTemp));
  }
  DestroyWindow(bar);

  ASSERT_TRUE(u_->InstallPackages()) << Log();
  // Files of every package, with their times (from the "UT" field) and attributes.
  const char* files[] = {"zunpa.exe", "skin\\default\\config.xml", "image\\face.png", "bin\\GT\\tag.bin",
                         "bin\\GT\\tem.bin", "bin\\GP\\tag.bin", "bin\\GP\\tem.bin"};
  for (const char* file : files) {
    std::string installed = program_.path() + file;
    ASSERT_TRUE(FileExists(installed)) << file;
    std::string built = std::string(ZUNPA_DIST) + "\\" + file;
    EXPECT_EQ(ReadFile(installed), ReadFile(built)) << file;
    EXPECT_EQ(UnixSeconds(LastWrite(installed)), UnixSeconds(LastWrite(built))) << file;
    EXPECT_EQ(GetFileAttributesW(Wide(installed).c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << file;
  }
  EXPECT_FALSE(FileExists(program_.path() + "zunpa-cli.exe"));  // not part of a package
  // The script ran from the verified package and was never written out.
  EXPECT_FALSE(FileExists(program_.path() + "update.regs"));
  // The versions and releases (machine-wide), the main program's profile, the
  // uninstall entry and the script's value.
  EXPECT_EQ(u_->InstalledFlags(), 7);
  EXPECT_EQ(StateValue("main", "version"), kMainVersion);
  EXPECT_EQ(StateValue("tuliao", "version"), kChatVersion);
  EXPECT_EQ(StateValue("tuli", "version"), kGiftVersion);
  EXPECT_EQ(StateValue("main", "release"), "1000002003004");
  EXPECT_EQ(StateValue("tuli", "release"), "1000000000008");
  EXPECT_EQ(app_.GetProfileString("main", "version"), "");  // nothing the user's programs can change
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
    EXPECT_FALSE(FileExists(u_->m_strPackageFile[p] + ".sig2"));
    EXPECT_EQ(StateValue(Package(p).section, "download-file"), "");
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
  auto serveFrom = [](const char* from, const char* code) {
    CopyRelease(from, std::string(code) + ".zip", "GP.zip");
    CopyRelease(from, std::string(code) + ".zip.sig2", "GP.zip.sig2");
  };
  struct Case {
    const char* what;
    void (*serve)(decltype(serveFrom)&);
    const char* logged;
  } cases[] = {
      {"a picture chat package served as the picture gift package", [](auto& s) { s("", "GT"); },
       "statement for another package"},
      {"an older signed version served as the newer one", [](auto& s) { s("old\\", "GP"); },
       "statement for another version"},
      {"a flipped byte in the zip",
       [](auto&) {
         std::string zip = ReadFile(Innet("GP.zip"));
         zip[zip.size() / 2] ^= 0x01;
         wintest::WriteFile(Innet("GP.zip"), zip);
       },
       "digest does not match"},
      // The server's "not found" page arrives in place of the statement.
      {"a missing statement", [](auto&) { DeleteFileW(Wide(Innet("GP.zip.sig2")).c_str()); }, "升级文件验证失败"},
      {"a package signed with another key", [](auto& s) { s("otherkey\\", "GP"); }, "signature does not match"},
      {"a statement cut short",
       [](auto&) {
         std::string sig = ReadFile(Innet("GP.zip.sig2"));
         wintest::WriteFile(Innet("GP.zip.sig2"), sig.substr(0, sig.size() - 10));
       },
       "malformed statement"},
      // Correctly signed in its own form: refused once the new form is in force.
      {"a statement of the earlier form", [](auto&) { CopyRelease("", "GP.zip.sig", "GP.zip.sig2"); },
       "statement of an earlier form"},
      // Signed with the test servers' key for their channel: never a public release.
      {"a package of the test channel", [](auto& s) { s("testchannel\\", "GP"); }, "statement for another channel"},
      // The test servers' key signing a package of the public channel.
      {"the test key signing for the public channel", [](auto& s) { s("testkeypublic\\", "GP"); },
       "signature does not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetInnet();
    c.serve(serveFrom);
    Configure();
    ServeInnetCopyAsPublic();  // the tampered copy, expecting a public release
    ASSERT_EQ(u_->CheckVersions().substr(2), "2");
    ASSERT_EQ(u_->m_strServerVersion[kGiftLibrary], kGiftVersion);
    ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], u_->m_strPackageFile[kGiftLibrary]));
    SetState("tuli", "download-version", kGiftVersion);
    SetState("tuli", "download-file", u_->m_strPackageFile[kGiftLibrary]);
    EXPECT_FALSE(u_->InstallPackages());
    // Nothing written, the file deleted, the state cleared, the reason logged.
    EXPECT_FALSE(FileExists(program_.path() + "bin"));
    EXPECT_FALSE(FileExists(u_->m_strPackageFile[kGiftLibrary]));
    EXPECT_FALSE(FileExists(u_->m_strPackageFile[kGiftLibrary] + ".sig2"));
    EXPECT_EQ(StateValue("tuli", "version"), "<missing>");
    EXPECT_EQ(StateValue("tuli", "release"), "<missing>");
    EXPECT_EQ(StateValue("tuli", "download-version"), "");
    EXPECT_EQ(StateValue("tuli", "download-file"), "");
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuli", "tag"), "<missing>");
    std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("图礼标签升级文件解压失败"), std::string::npos);
    DeleteFileW(Wide(program_.path() + "zunpaUpdate.txt").c_str());
  }
  ResetInnet();
}

// The test servers' packages are taken only where the innet switch is
// honoured (builds made for testing); a release build ignores the switch and
// keeps to the public server and channel.
TEST_F(UpdaterTest, TestChannelOnlyWhereTheInnetSwitchIsHonoured) {
  for (const char* code : {"GP"}) {
    CopyRelease("testchannel\\", std::string(code) + ".zip", std::string(code) + ".zip");
    CopyRelease("testchannel\\", std::string(code) + ".zip.sig2", std::string(code) + ".zip.sig2");
  }
  app_.WriteProfileString("config", "innet", "TRUE");
  Configure(false);  // as a release build
  EXPECT_EQ(u_->m_strChannel, "public");
  EXPECT_EQ(u_->m_strFileAddress[kGiftLibrary].find(ZUNPA_UPDATE_TEST_INNET_HOST), std::string::npos);
  Configure(true);  // a build made for testing, innet on: the test channel with its own key
  EXPECT_EQ(u_->m_strChannel, "test");
  ASSERT_EQ(u_->CheckVersions().substr(2), "2");
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kGiftLibrary], u_->m_strPackageFile[kGiftLibrary]));
  EXPECT_TRUE(u_->InstallPackages()) << Log();
  EXPECT_EQ(StateValue("tuli", "version"), kGiftVersion);
  ResetInnet();
}

TEST_F(UpdaterTest, DamagedGiftPackageLeavesTheChatLibraryInstalled) {
  u_->CheckVersions();
  for (int p : {kChatLibrary, kGiftLibrary})
    ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[p], u_->m_strPackageFile[p]));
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
  EXPECT_FALSE(u_->DownloadPackage(u_->m_strFileAddress[kMainProgram], u_->m_strPackageFile[kMainProgram]));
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
  ASSERT_TRUE(u_->DownloadPackage(u_->m_strFileAddress[kChatLibrary], u_->m_strPackageFile[kChatLibrary]));
  // Main program and picture gift current, the picture chat library waiting.
  SetState("main", "version", kMainVersion);
  SetState("tuli", "version", kGiftVersion);
  SetState("tuliao", "download-version", kChatVersion);
  // A package an older updater left in the user's temp folder is never taken.
  std::string left = temp_.path() + "GT.zip";
  ASSERT_TRUE(CopyFileW(Wide(u_->m_strPackageFile[kChatLibrary]).c_str(), Wide(left).c_str(), FALSE));
  SetState("tuliao", "download-file", left);
  Configure();
  u_->m_strServerVersion = {kMainVersion, kChatVersion, kGiftVersion};
  u_->m_strMode = "010";
  std::array<bool, 3> pending{};
  EXPECT_FALSE(u_->HasPendingDownloads(pending));
  EXPECT_EQ(pending, (std::array<bool, 3>{}));
  // The update folder's own package file is.
  SetState("tuliao", "download-file", u_->m_strPackageFile[kChatLibrary]);
  ASSERT_TRUE(u_->HasPendingDownloads(pending));
  EXPECT_EQ(pending, (std::array<bool, 3>{false, true, false}));
  EXPECT_TRUE(u_->InstallPackages()) << Log();
  EXPECT_TRUE(FileExists(program_.path() + "bin\\GT\\tem.bin"));
  EXPECT_EQ(StateValue("tuliao", "version"), kChatVersion);
  EXPECT_FALSE(FileExists(u_->m_strPackageFile[kChatLibrary]));
  EXPECT_TRUE(FileExists(left));  // not the updater's to touch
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
  SetState("main", "version", kMainVersion);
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

TEST_F(UpdaterTest, RestartsTheMainProgramWhenItClosedIt) {
  u_->m_strServerVersion[kMainProgram] = kMainVersion;
  SetState("main", "version", kMainVersion);
  u_->m_dwOwnPid = 1234;
  u_->m_dwOwnTid = 5678;
  u_->m_bMainRunning = true;
  EXPECT_FALSE(u_->RestartMainProgram());  // running, but the updater did not close it
  EXPECT_EQ(Log(), "");
  u_->m_bMainClosed = true;
  EXPECT_FALSE(u_->RestartMainProgram());
  EXPECT_NE(Log().find("Zunpa主程序文件不存在"), std::string::npos);
  // A stand-in main program that stays until it is told to quit. Its version
  // no longer current (a failed update): it is started all the same.
  ASSERT_TRUE(CopyFileW(Wide(ZUNPA_FAKE_UPDATER).c_str(), Wide(program_.path() + "zunpa.exe").c_str(), FALSE));
  SetState("main", "version", "1.0.2.3.3");
  ASSERT_TRUE(u_->RestartMainProgram());
  EXPECT_NE(Log().find("重启Zunpa成功"), std::string::npos);
  EXPECT_FALSE(u_->RestartMainProgram());  // once
  // Found by name among the processes of the program folder; then ended.
  bool killed = false;
  CRunPulic script([&killed](const std::string&, const std::string&, int level, const std::string&) {
    killed = killed || level == 2;
  }, program_.path());
  for (int i = 0; i < 50 && !killed; ++i, Sleep(100)) script.ExecuteLine("Process kill /name zunpa.exe");
  EXPECT_TRUE(killed);
}
