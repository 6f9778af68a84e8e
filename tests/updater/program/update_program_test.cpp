// zunpa.exe and zunpaUpdate.exe together, as a user meets them: each start of
// the program runs the updater against the update server; message boxes are
// read and answered like a user does; injected faults end with a program that
// still starts.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>
#include <urlmon.h>
#include <wininet.h>

#include <string>
#include <vector>

#include "support/ui_support.h"
#include "taglib/tag_index.h"
#include "win/afx.h"

namespace {

using wintest::FileExists;
using wintest::ReadFile;

constexpr char kUpdaterCaption[] = "Zunpa升级";
constexpr DWORD kBoxWaitMs = 60000;

std::string Root(const std::string& name = "") {
  std::string root = ZUNPA_PROGRAM_RELEASE;
  for (char& c : root)
    if (c == '/') c = '\\';
  return root + "\\" + name;
}

std::string TempZunpa() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return Narrow(temp) + "zunpa\\";
}

void WriteRegString(const wchar_t* key, const wchar_t* name, const std::string& value, HKEY root = HKEY_CURRENT_USER) {
  std::wstring data = Wide(value);
  RegSetKeyValueW(root, key, name, REG_SZ, data.c_str(), static_cast<DWORD>((data.size() + 1) * 2));
}
// The updater's machine-wide state, as the installer records it.
void WriteMachineString(const wchar_t* key, const wchar_t* name, const std::string& value) {
  WriteRegString(key, name, value, HKEY_LOCAL_MACHINE);
}

std::string ReadRegString(const wchar_t* key, const wchar_t* name, HKEY root = HKEY_CURRENT_USER) {
  wchar_t value[512] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return "";
  return Narrow(value);
}

void RemoveRecords() {
  for (const wchar_t* key : {L"Software\\RUVO\\zunpa", L"Software\\RUVO\\zunpaUpdate", L"Software\\RUVO\\zunpaTest"})
    SHDeleteKeyW(HKEY_CURRENT_USER, key);
  SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RUVO\\zunpaUpdate");  // the updater's own state
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RUVO", L"zunpaFolder");
  std::wstring ini = Wide(wintest::IdentityFile());
  SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(ini.c_str());
  for (const char* file : {"ZP.zip", "GT.zip", "GP.zip", "ZP.zip.sig", "GT.zip.sig", "GP.zip.sig", "download.temp"})
    DeleteFileW(Wide(TempZunpa() + file).c_str());
}

// Every answer of the update server comes `ms` late from now on.
void SetServerDelay(int ms) {
  std::string answer = TempZunpa() + "control.txt";
  std::wstring address = Wide("http://127.0.0.1:" + std::to_string(ZUNPA_PROGRAM_UPDATE_PORT) +
                              "/control?slow=" + std::to_string(ms));
  DeleteUrlCacheEntryW(address.c_str());
  HRESULT result = URLDownloadToFileW(nullptr, address.c_str(), Wide(answer).c_str(), 0, nullptr);
  EXPECT_EQ(result, S_OK) << "the update server did not take the delay " << ms;
  DeleteFileW(Wide(answer).c_str());
}

// The update server serves the release `name` from now on.
void Serve(const std::string& name) {
  for (const char* code : {"ZP", "GT", "GP"})
    for (const char* ext : {".zip", ".zip.sig", ".zip.sig2", ".version"}) {
      std::string file = std::string(code) + ext;
      CopyFileW(Wide(Root(name + "\\" + file)).c_str(), Wide(Root("served\\" + file)).c_str(), FALSE);
    }
}

// The top-level window titled "Zunpa" of a process other than `notPid`; null on time-out.
HWND WaitForBar(DWORD notPid, DWORD timeoutMs) {
  HWND found = nullptr;
  wintest::WaitFor([&] {
    found = nullptr;
    for (HWND w = FindWindowW(nullptr, L"Zunpa"); w; w = FindWindowExW(nullptr, w, nullptr, L"Zunpa")) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid != notPid && IsWindowVisible(w)) found = w;
    }
    return found != nullptr;
  }, timeoutMs);
  return found;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

bool NoUpdaterRunning(DWORD timeoutMs) {
  return wintest::WaitFor([] { return wintest::ProcessesNamed(L"zunpaUpdate.exe").empty(); }, timeoutMs);
}

// Ends every program and updater: an updater may start the program again
// while it is being ended, and the program an updater, so until none runs.
void EndProgramsAndUpdaters() {
  ASSERT_TRUE(wintest::WaitFor([] {
    wintest::KillProcessesNamed(L"zunpaUpdate.exe");
    wintest::KillProcessesNamed(L"zunpa.exe");
    return wintest::ProcessesNamed(L"zunpaUpdate.exe").empty() && wintest::ProcessesNamed(L"zunpa.exe").empty();
  }, 30000)) << "a program or an updater does not end";
}

class ProgramUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    EndProgramsAndUpdaters();
    RemoveRecords();
    ASSERT_TRUE(wintest::CopyFolderContents(Root("program"), folder_.path()));
    Install(folder_.path());
    Serve("current");
    SetServerDelay(0);
  }
  void TearDown() override {
    SetServerDelay(0);
    EndProgramsAndUpdaters();
    RemoveRecords();
  }

  // What the installer leaves: the library paths and the installed versions of `current`.
  static void Install(const std::string& folder) {
    for (auto [section, library] : {std::pair{L"tuliao", "GT"}, std::pair{L"tuli", "GP"}}) {
      std::wstring key = std::wstring(L"Software\\RUVO\\zunpa\\bin\\") + section;
      WriteRegString(key.c_str(), L"tag", folder + "bin\\" + library + "\\tag.bin");
      WriteRegString(key.c_str(), L"tem", folder + "bin\\" + library + "\\tem.bin");
    }
    HKEY config;  // the profile section the updater records the program's version in
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa\\config", 0, nullptr, 0, KEY_WRITE, nullptr, &config,
                        nullptr) == ERROR_SUCCESS)
      RegCloseKey(config);
    WriteMachineString(L"SOFTWARE\\RUVO\\zunpaUpdate\\main", L"version", "1.0.2.3.4");
    WriteMachineString(L"SOFTWARE\\RUVO\\zunpaUpdate\\tuliao", L"version", "1.0.0.0.7");
    WriteMachineString(L"SOFTWARE\\RUVO\\zunpaUpdate\\tuli", L"version", "1.0.0.0.8");
  }
  std::string UpdaterLog() const { return ReadFile(folder_.path() + "zunpaUpdate.txt"); }
  std::string Installed(const char* section) const {
    return ReadRegString((std::wstring(L"SOFTWARE\\RUVO\\zunpaUpdate\\") + Wide(section)).c_str(), L"version",
                         HKEY_LOCAL_MACHINE);
  }
  std::string Requests() const { return ReadFile(Root("served.standin\\requests.log")); }
  // The version requests of one check, in the request log from `before` on.
  std::string AskedSince(size_t before) const {
    std::string log = Requests();
    return before < log.size() ? log.substr(before) : "";
  }
  static constexpr const char* kVersionPaths[] = {"/product/pc/main/cv/", "/product/pc/cells/1/cv/",
                                                  "/product/pc/cells/2/cv/"};
  // The updater the program starts once its bar is up has asked for all
  // versions (after `before` in the request log) and ended.
  bool StartCheckDone(size_t before) const {
    return wintest::WaitFor([&] {
             std::string asked = AskedSince(before);
             for (const char* path : kVersionPaths)
               if (asked.find(path) == std::string::npos) return false;
             return true;
           }, 60000) &&
           NoUpdaterRunning(60000);
  }

  // The next box of the updater (not its progress window): its text, after pressing `button`.
  static std::string AnswerUpdaterBox(int button, HWND* boxOut = nullptr) {
    HWND except = nullptr;
    for (;;) {
      HWND box = wintest::WaitForMessageBox(kUpdaterCaption, kBoxWaitMs, except);
      if (!box) return "<no box> " + wintest::ForegroundReport();
      if (GetDlgItem(box, 1000)) {  // the progress window
        except = box;
        continue;
      }
      std::string text = wintest::MessageBoxText(box);
      if (boxOut) *boxOut = box;
      wintest::PressMessageBoxButton(box, button);
      return text;
    }
  }
  // The next box of the program (its bar, a dialog titled "Zunpa" too, is `bar`).
  static std::string AnswerProgramBox(HWND bar, int button) {
    HWND box = wintest::WaitForMessageBox("Zunpa", kBoxWaitMs, bar);
    if (!box) return "<no box> " + wintest::ForegroundReport();
    std::string text = wintest::MessageBoxText(box);
    wintest::PressMessageBoxButton(box, button);
    return text;
  }

  // The program starts and shows its bar, and ends when asked.
  void ExpectProgramWorks(const std::string& folder) {
    size_t before = Requests().size();
    wintest::Process p = wintest::Start(folder + "zunpa.exe", "");
    ASSERT_TRUE(p.process);
    EXPECT_TRUE(WaitForBar(0, 60000)) << "the program does not open its window";
    EXPECT_TRUE(StartCheckDone(before));
    EXPECT_EQ(wintest::CloseMainWindowAndWait(p, 30000), 0);
    CloseHandle(p.process);
  }

  wintest::Process StartUpdaterByHand(const std::string& arguments = "") {
    return wintest::Start(folder_.path() + "zunpaUpdate.exe", arguments);
  }

  wintest::TempFolder folder_;
};

TEST_F(ProgramUpdateTest, EveryStartAsksForVersionsAndFindsNothingNew) {
  size_t before = Requests().size();
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  ASSERT_TRUE(WaitForBar(0, 60000));
  EXPECT_TRUE(StartCheckDone(before)) << AskedSince(before);
  std::string asked = AskedSince(before);
  EXPECT_EQ(asked.find("/file/"), std::string::npos) << "nothing is downloaded";
  EXPECT_FALSE(wintest::WaitForDialog(kUpdaterCaption, 1000));
  EXPECT_EQ(UpdaterLog(), "");
  EXPECT_EQ(wintest::CloseMainWindowAndWait(p, 30000), 0);
  CloseHandle(p.process);
}

TEST_F(ProgramUpdateTest, BrokenChatLibraryIsRepairedBeforeTheWindowOpens) {
  std::string tem = folder_.path() + "bin\\GT\\tem.bin";
  ASSERT_TRUE(DeleteFileW(Wide(tem).c_str()));
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  // The waiting program is asked to quit before the updater says what it does.
  EXPECT_EQ(AnswerUpdaterBox(IDOK), "您的标签库已经不能使用，请升级到新版本！");
  EXPECT_EQ(wintest::WaitExit(p, 30000), 0);
  EXPECT_EQ(AnswerUpdaterBox(IDOK), "升级成功！");
  HWND bar = WaitForBar(p.pid, 60000);
  ASSERT_TRUE(bar) << UpdaterLog();
  EXPECT_EQ(ReadFile(tem), ReadFile(Root("program\\bin\\GT\\tem.bin")));
  std::string log = UpdaterLog();
  for (const char* line : {"升级开始", "下载图聊标签升级文件成功", "图聊标签升级文件解压成功", "升级完毕", "重启Zunpa成功"})
    EXPECT_NE(log.find(std::string("------") + line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("主程序升级文件"), std::string::npos);
  CloseHandle(p.process);
}

// The progress window as the user meets it while a slow server delivers the library.
TEST_F(ProgramUpdateTest, ProgressWindowShowsTheDownloadAndCannotBeClosed) {
  ASSERT_TRUE(DeleteFileW(Wide(folder_.path() + "bin\\GT\\tag.bin").c_str()));
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  EXPECT_EQ(AnswerUpdaterBox(IDOK), "您的标签库已经不能使用，请升级到新版本！");
  SetServerDelay(4000);  // the package and its statement: 8 s
  HWND progress = nullptr;
  ASSERT_TRUE(wintest::WaitFor([&] {
    progress = wintest::WaitForDialog(kUpdaterCaption, 100);
    return progress && GetDlgItem(progress, 1000);
  }, 30000));
  HWND status = GetDlgItem(progress, 1001), bar = GetDlgItem(progress, 1000);
  wchar_t text[64] = {}, cls[64] = {};
  wintest::WaitFor([&] { return SendMessageW(status, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text)) > 0; }, 10000);
  EXPECT_EQ(Narrow(text), "正在下载图聊标签库...");
  EXPECT_FALSE(IsWindowEnabled(status));
  GetClassNameW(bar, cls, 64);
  EXPECT_STREQ(cls, PROGRESS_CLASSW);
  EXPECT_TRUE(wintest::CapturePng(progress, folder_.path() + "progress.png"));
  CopyFileW(Wide(folder_.path() + "progress.png").c_str(), Wide(Root("progress-window.png")).c_str(), FALSE);
  // Neither the close command, Escape nor a WM_CLOSE from outside ends it while it works.
  PostMessageW(progress, WM_SYSCOMMAND, SC_CLOSE, 0);
  PostMessageW(GetDlgItem(progress, 1000), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(progress, WM_CLOSE, 0, 0);
  Sleep(500);
  EXPECT_TRUE(IsWindowVisible(progress));
  // The About item of its system menu.
  PostMessageW(progress, WM_SYSCOMMAND, 16, 0);
  HWND about = wintest::WaitForMessageBox("关于 zunpaUpdate", 10000);
  ASSERT_TRUE(about);
  EXPECT_NE(wintest::MessageBoxText(about).find("zunpaUpdate 1.0 版"), std::string::npos);
  wintest::PressMessageBoxButton(about, IDOK);
  SetServerDelay(0);
  EXPECT_EQ(AnswerUpdaterBox(IDOK), "升级成功！");
  EXPECT_TRUE(WaitForBar(p.pid, 60000));
  EXPECT_EQ(ReadFile(folder_.path() + "bin\\GT\\tag.bin"), ReadFile(Root("program\\bin\\GT\\tag.bin")));
  CloseHandle(p.process);
}

// A repair run that repairs nothing (here a silent updater ends at once):
// the program ends without opening its window.
// A library still broken after the repair run: the program starts with the
// other channel (which works; the broken one says it needs repair). With
// neither library it tells the user and ends.
TEST_F(ProgramUpdateTest, LibraryStillBrokenAfterTheRepairRunLeavesTheOtherChannel) {
  ASSERT_TRUE(DeleteFileW(Wide(folder_.path() + "bin\\GP\\tem.bin").c_str()));
  WriteRegString(L"Software\\RUVO\\zunpaUpdate\\config", L"silent", "TRUE");
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  HWND bar = WaitForBar(0, 60000);
  EXPECT_TRUE(bar) << ReadFile(folder_.path() + "log.txt");
  EXPECT_NE(ReadFile(folder_.path() + "log.txt").find("初始化图礼索引失败"), std::string::npos);
  wintest::CloseMainWindowAndWait(p, 20000);
  CloseHandle(p.process);

  ASSERT_TRUE(DeleteFileW(Wide(folder_.path() + "bin\\GT\\tem.bin").c_str()));
  wintest::SeenBox seen;
  HANDLE answer = CreateThread(nullptr, 0, wintest::AnswerMessageBox, &seen, 0, nullptr);
  p = wintest::Start(folder_.path() + "zunpa.exe", "");
  EXPECT_EQ(wintest::WaitExit(p, 60000), 0);
  CloseHandle(p.process);
  WaitForSingleObject(answer, 35000);
  CloseHandle(answer);
  EXPECT_EQ(Narrow(seen.text).rfind("图聊和图礼的标签库都已损坏，修复没有成功，Zunpa不能启动。", 0), 0u);
  EXPECT_NE(ReadFile(folder_.path() + "log.txt").find("------标签库修复失败，程序不能启动！"), std::string::npos);
}

TEST_F(ProgramUpdateTest, StartedByHandWithNothingToDo) {
  wintest::Process updater = StartUpdaterByHand();
  EXPECT_EQ(AnswerUpdaterBox(IDOK), "您的Zunpa是最新版本，不需要升级");
  EXPECT_EQ(wintest::WaitExit(updater, 30000), 0);
  CloseHandle(updater.process);
  // Silent: it ends at once, asks nothing and shows nothing.
  WriteRegString(L"Software\\RUVO\\zunpaUpdate\\config", L"silent", "TRUE");
  size_t before = Requests().size();
  updater = StartUpdaterByHand();
  EXPECT_EQ(wintest::WaitExit(updater, 30000), 0);
  CloseHandle(updater.process);
  EXPECT_EQ(Requests().size(), before);
  EXPECT_FALSE(wintest::WaitForDialog(kUpdaterCaption, 1000));
}

TEST_F(ProgramUpdateTest, NewLibraryWhileTheProgramRunsIsTakenWhenTheUserSaysSo) {
  Serve("newchat");
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  HWND bar = WaitForBar(0, 60000);
  ASSERT_TRUE(bar);
  EXPECT_EQ(AnswerProgramBox(bar, IDYES), "标签库更新已完成，是否现在生效？");
  EXPECT_EQ(AnswerProgramBox(bar, IDOK), "生效成功");
  EXPECT_FALSE(wintest::WaitForMessageBox("Zunpa", 3000, bar)) << "the notice comes once";
  EXPECT_TRUE(NoUpdaterRunning(30000));
  EXPECT_EQ(Installed("tuliao"), "1.0.0.0.9");
  EXPECT_EQ(ReadFile(folder_.path() + "bin\\GT\\tag.bin"), ReadFile(Root("program2\\bin\\GT\\tag.bin")));
  // The installed library answers the keyword only the new release knows.
  taglib::TagIndex library;
  ASSERT_EQ(library.Load(folder_.path() + "bin\\GT\\tag.bin", folder_.path() + "bin\\GT\\tem.bin"), 0);
  std::string sentence = "升级新词";
  EXPECT_EQ(library.Retrieval(sentence, 0), 10001);
  EXPECT_EQ(ProcessOf(WaitForBar(0, 1000)), p.pid) << "the program was not closed";
  EXPECT_EQ(wintest::CloseMainWindowAndWait(p, 30000), 0);
  CloseHandle(p.process);
}

TEST_F(ProgramUpdateTest, NewMainProgramClosesTheProgramInstallsAndRestartsIt) {
  // The installed updater differs from the released one, which the restarted program puts in place.
  std::string updater = folder_.path() + "zunpaUpdate.exe";
  wintest::WriteFile(updater, ReadFile(updater) + "OLD");
  Serve("newmain");
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  ASSERT_TRUE(WaitForBar(0, 60000)) << wintest::ForegroundReport();
  EXPECT_EQ(AnswerUpdaterBox(IDYES), "Zunpa升级已经完成，需要重启Zunpa使升级生效。\n是否现在重启Zunpa?") << UpdaterLog();
  EXPECT_EQ(wintest::WaitExit(p, 30000), 0) << "ended by the quit request\n" << UpdaterLog();
  HWND bar = WaitForBar(p.pid, 60000);
  ASSERT_TRUE(bar) << UpdaterLog();
  EXPECT_TRUE(NoUpdaterRunning(60000));
  std::string log = UpdaterLog();
  for (const char* line : {"静默下载主程序升级文件成功", "关闭主程序完毕", "主程序升级文件解压成功", "运行升级注册表文件成功",
                           "升级结束", "重启Zunpa成功"})
    EXPECT_NE(log.find(std::string("------") + line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(Installed("main"), "1.0.2.3.5");
  EXPECT_EQ(ReadRegString(L"Software\\RUVO\\zunpa\\config", L"version"), "1.0.2.3.5");
  EXPECT_EQ(ReadRegString(L"Software\\RUVO\\zunpaTest\\Release", L"Installed"), "yes");
  // At its start the restarted program replaced the updater with the released one.
  EXPECT_TRUE(wintest::WaitFor([&] { return !FileExists(updater + ".temp"); }, 30000))
      << ReadFile(folder_.path() + "log.txt");
  EXPECT_EQ(ReadFile(updater), ReadFile(Root("program\\zunpaUpdate.exe")));
  wintest::Process restarted{OpenProcess(PROCESS_ALL_ACCESS, FALSE, ProcessOf(bar)), ProcessOf(bar), 0};
  EXPECT_EQ(wintest::CloseMainWindowAndWait(restarted, 30000), 0);
  CloseHandle(restarted.process);
  CloseHandle(p.process);
}

TEST_F(ProgramUpdateTest, UpdaterStartedByHandTerminatesTheProgramByName) {
  // Another program named zunpa.exe in another folder: not the updater's to end.
  wintest::TempFolder elsewhere;
  std::string decoyFile = elsewhere.path() + "zunpa.exe";
  ASSERT_TRUE(CopyFileW(Wide(ZUNPA_FAKE_UPDATER).c_str(), Wide(decoyFile).c_str(), FALSE));
  wintest::Process decoy = wintest::Start(decoyFile, "", true);
  ASSERT_TRUE(decoy.process);
  size_t before = Requests().size();
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  ASSERT_TRUE(WaitForBar(0, 60000));
  ASSERT_TRUE(StartCheckDone(before));
  Serve("newmain");
  wintest::Process updater = StartUpdaterByHand();  // no ids: the program can only be found by name
  EXPECT_EQ(AnswerUpdaterBox(IDYES), "Zunpa升级已经完成，需要重启Zunpa使升级生效。\n是否现在重启Zunpa?");
  EXPECT_EQ(wintest::WaitExit(p, 30000), 0);
  EXPECT_EQ(wintest::WaitExit(updater, 60000), 0);
  HWND bar = WaitForBar(p.pid, 60000);
  EXPECT_TRUE(bar) << UpdaterLog();
  EXPECT_NE(UpdaterLog().find("------关闭主程序完毕"), std::string::npos) << UpdaterLog();
  EXPECT_EQ(Installed("main"), "1.0.2.3.5");
  EXPECT_EQ(WaitForSingleObject(decoy.process, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the other zunpa.exe was ended";
  wintest::Kill(decoy);
  CloseHandle(decoy.process);
  CloseHandle(updater.process);
  CloseHandle(p.process);
}

// A forced update whose download stalls: the download ends by the stall limit,
// the program the updater closed is started again and the failure is shown.
TEST_F(ProgramUpdateTest, StalledForcedDownloadEndsAndTheProgramRunsAgain) {
  Serve("forcedmain");
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  ASSERT_TRUE(WaitForBar(0, 60000));
  HWND box = wintest::WaitForMessageBox(kUpdaterCaption, kBoxWaitMs);
  ASSERT_TRUE(box);
  EXPECT_EQ(wintest::MessageBoxText(box), "您的Zunpa版本已经不能使用，请升级到新版本！");
  EXPECT_EQ(wintest::WaitExit(p, 30000), 0) << "closed for the update";
  SetServerDelay(120000);  // the package request gets no answer
  wintest::PressMessageBoxButton(box, IDOK);
  // The restarted program, and then the result.
  HWND bar = WaitForBar(p.pid, 60000);
  EXPECT_TRUE(bar) << UpdaterLog();
  EXPECT_EQ(AnswerUpdaterBox(IDOK), "升级失败！");
  SetServerDelay(0);
  std::string log = UpdaterLog();
  for (const char* line : {"下载停滞", "下载主程序升级文件失败", "重启Zunpa成功"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(Installed("main"), "1.0.2.3.4");
  EXPECT_TRUE(WaitForBar(p.pid, 5000)) << "the program runs after the failed update";
  CloseHandle(p.process);
}

TEST_F(ProgramUpdateTest, DeclinedRestartIsInstalledByTheNextRunWithoutDownloading) {
  size_t before = Requests().size();
  wintest::Process p = wintest::Start(folder_.path() + "zunpa.exe", "");
  ASSERT_TRUE(WaitForBar(0, 60000));
  ASSERT_TRUE(StartCheckDone(before));
  Serve("newmain");
  wintest::Process first = StartUpdaterByHand();
  EXPECT_EQ(AnswerUpdaterBox(IDNO), "Zunpa升级已经完成，需要重启Zunpa使升级生效。\n是否现在重启Zunpa?");
  EXPECT_EQ(wintest::WaitExit(first, 30000), 0);
  EXPECT_NE(UpdaterLog().find("------升级完成，此次不生效，下次启动时生效"), std::string::npos);
  EXPECT_EQ(Installed("main"), "1.0.2.3.4");
  CloseHandle(first.process);
  // The next run, started by the program with its ids, installs the waiting package.
  before = Requests().size();
  wintest::Process second = StartUpdaterByHand(" /pID " + std::to_string(p.pid) + " /tID " + std::to_string(p.tid));
  EXPECT_EQ(wintest::WaitExit(p, 30000), 0);
  EXPECT_EQ(wintest::WaitExit(second, 60000), 0);
  EXPECT_NE(UpdaterLog().find("------成功解压上次下载的文件，不需再升级"), std::string::npos) << UpdaterLog();
  EXPECT_EQ(Requests().substr(before).find("/file/"), std::string::npos) << "nothing downloaded again";
  EXPECT_EQ(Installed("main"), "1.0.2.3.5");
  EXPECT_TRUE(WaitForBar(p.pid, 60000));
  CloseHandle(second.process);
  CloseHandle(p.process);
}

TEST_F(ProgramUpdateTest, SecondUpdaterBringsTheFirstForwardAndEnds) {
  Serve("newmain");
  wintest::Process first = StartUpdaterByHand();
  // The first waits at its result (its box is the updater's window then).
  HWND box = wintest::WaitForMessageBox(kUpdaterCaption, kBoxWaitMs);
  ASSERT_TRUE(box);
  EXPECT_EQ(wintest::MessageBoxText(box), "升级成功！");
  wintest::Process second = StartUpdaterByHand();
  EXPECT_EQ(wintest::WaitExit(second, 30000), 0);
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::IsForeground(box); }, 5000)) << wintest::ForegroundReport();
  EXPECT_FALSE(wintest::WaitForMessageBox(kUpdaterCaption, 1000, box)) << "the second shows nothing";
  EXPECT_EQ(ProcessOf(box), first.pid);
  wintest::PressMessageBoxButton(box, IDOK);
  EXPECT_EQ(wintest::WaitExit(first, 30000), 0);
  CloseHandle(first.process);
  CloseHandle(second.process);
}

// Injected faults: what the user sees, and a program that still starts afterwards.
struct Fault {
  const char* name;
  void (*inject)(const std::string& folder);
  const char* box;      // the updater's last box, run by hand without the program
  const char* logLine;  // logged by the updater ("" for none)
};

void ServerDown(const std::string&) {  // the innet server's port has nobody listening
  WriteRegString(L"Software\\RUVO\\zunpaUpdate\\config", L"innet", "TRUE");
}
void HtmlInPlaceOfVersion(const std::string&) {
  wintest::WriteFile(Root("served\\ZP.version"), "<html><body>502 Bad Gateway</body></html>");
}
void DownloadCutHalfway(const std::string&) {
  std::string zip = ReadFile(Root("newmain\\ZP.zip"));
  wintest::WriteFile(Root("served\\ZP.zip"), zip.substr(0, zip.size() / 2));
  wintest::WriteFile(Root("served\\ZP.version"), "1.0.2.3.5");
  CopyFileW(Wide(Root("newmain\\ZP.zip.sig")).c_str(), Wide(Root("served\\ZP.zip.sig")).c_str(), FALSE);
}
void DamagedZip(const std::string&) { Serve("damaged"); }
void OlderRelease(const std::string&) { Serve("oldchat"); }
void RefusedSignature(const std::string&) { Serve("otherkey"); }

TEST_F(ProgramUpdateTest, InjectedFaultsLeaveAProgramThatStarts) {
  const Fault faults[] = {
      {"server down", ServerDown, "升级失败", "请求主程序版本号异常"},
      {"HTML in place of a version", HtmlInPlaceOfVersion, "升级失败", "请求主程序版本号异常,返回html错误信息"},
      {"download cut halfway", DownloadCutHalfway, "升级失败！", "升级文件验证失败"},
      {"damaged zip", DamagedZip, "升级失败！", "主程序升级文件解压失败"},
      {"signature refused", RefusedSignature, "升级失败！", "signature does not match"},
      // An older release, correctly signed, with its older version text: no update at all.
      {"older release", OlderRelease, "您的Zunpa是最新版本，不需要升级", ""},
  };
  std::string program = ReadFile(folder_.path() + "zunpa.exe");
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    if (&f != faults) {  // a fresh installation for each
      RemoveRecords();
      Serve("current");
      ASSERT_TRUE(wintest::CopyFolderContents(Root("program"), folder_.path()));
      Install(folder_.path());
      DeleteFileW(Wide(folder_.path() + "zunpaUpdate.txt").c_str());
    }
    f.inject(folder_.path());
    wintest::Process updater = StartUpdaterByHand();
    EXPECT_EQ(AnswerUpdaterBox(IDOK), f.box);
    EXPECT_EQ(wintest::WaitExit(updater, 60000), 0);
    CloseHandle(updater.process);
    EXPECT_NE(UpdaterLog().find(f.logLine), std::string::npos) << UpdaterLog();
    // Nothing of the program was touched, and it starts.
    EXPECT_EQ(Installed("main"), "1.0.2.3.4");
    EXPECT_EQ(Installed("tuliao"), "1.0.0.0.7");
    EXPECT_EQ(ReadFile(folder_.path() + "zunpa.exe"), program);
    EXPECT_FALSE(FileExists(folder_.path() + "zunpa.exe.zunpa-new"));
    Serve("current");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpaUpdate\\config", L"innet");
    ExpectProgramWorks(folder_.path());
  }
}

// The updater killed while it unpacks a new main program: the program still
// starts, and the next run installs the package it left waiting.
TEST_F(ProgramUpdateTest, UpdaterKilledWhileUnpackingLeavesAWorkingProgram) {
  Serve("newmain");
  std::string program = ReadFile(folder_.path() + "zunpa.exe");
  std::string staged = folder_.path() + "zunpa.exe.zunpa-new";
  wintest::Process updater = StartUpdaterByHand();
  bool caught = false;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 60000;) {
    if (FileExists(staged)) {
      caught = TerminateProcess(updater.process, 9) != FALSE;
      break;
    }
    if (WaitForSingleObject(updater.process, 0) == WAIT_OBJECT_0) break;
  }
  WaitForSingleObject(updater.process, 10000);
  CloseHandle(updater.process);
  if (!caught) GTEST_SKIP() << "the unpacking ended before it could be interrupted";
  EXPECT_EQ(ReadFile(folder_.path() + "zunpa.exe"), program);
  EXPECT_EQ(Installed("main"), "1.0.2.3.4");
  Serve("current");
  ExpectProgramWorks(folder_.path());
  // The next run installs the package left waiting, without downloading it again.
  Serve("newmain");
  size_t before = Requests().size();
  updater = StartUpdaterByHand();
  EXPECT_EQ(wintest::WaitExit(updater, 60000), 0);
  CloseHandle(updater.process);
  EXPECT_NE(UpdaterLog().find("------成功解压上次下载的文件，不需再升级"), std::string::npos) << UpdaterLog();
  EXPECT_EQ(Requests().substr(before).find("/file/"), std::string::npos);
  EXPECT_EQ(Installed("main"), "1.0.2.3.5");
  EXPECT_FALSE(FileExists(staged));
}

// A program folder nobody can write to (made immutable by the fixture).
TEST_F(ProgramUpdateTest, ReadOnlyProgramFolderLeavesAWorkingProgram) {
  std::string folder = Root("readonly") + "\\";
  std::string probe = folder + "probe.txt";
  wintest::WriteFile(probe, "x");
  if (FileExists(probe)) {
    DeleteFileW(Wide(probe).c_str());
    GTEST_SKIP() << "this machine cannot make a folder read-only for the tests";
  }
  Install(folder);
  Serve("newmain");
  wintest::Process updater = wintest::Start(folder + "zunpaUpdate.exe", "");
  EXPECT_EQ(AnswerUpdaterBox(IDOK), "升级失败！");
  EXPECT_EQ(wintest::WaitExit(updater, 60000), 0);
  CloseHandle(updater.process);
  EXPECT_EQ(Installed("main"), "1.0.2.3.4");
  EXPECT_EQ(ReadFile(folder + "zunpa.exe"), ReadFile(Root("program\\zunpa.exe")));
  Serve("current");
  ExpectProgramWorks(folder);
}

}  // namespace
