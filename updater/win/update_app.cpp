// The updater's run: InitInstance and the closing of the main program.
#include "updater/win/update_app.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include "common/admin.h"
#include "common/command_line.h"
#include "common/log.h"
#include "updater/update_results.h"
#include "updater/win/process_image.h"
#include "updater/win/update_dlg.h"
#include "win/msg_wait.h"

namespace {

constexpr char kRestartQuestion[] = "Zunpa升级已经完成，需要重启Zunpa使升级生效。\n是否现在重启Zunpa?";
constexpr char kDeclined[] = "升级完成，此次不生效，下次启动时生效";

}  // namespace

// Valid only while the application object is a CzunpaUpdateApp, since AfxGetApp's result is cast
// without a check.
CzunpaUpdateApp& TheUpdateApp() { return *static_cast<CzunpaUpdateApp*>(AfxGetApp()); }

int UpdaterBox(const std::string& text, UINT type) { return MessageBoxGbk(nullptr, text, kUpdaterCaption, type); }

CzunpaUpdateApp::CzunpaUpdateApp() : m_engine(*this) {}

CzunpaUpdateApp::~CzunpaUpdateApp() {
  if (m_hMutex) CloseHandle(m_hMutex);
}

BOOL CzunpaUpdateApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, 0xFF};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();

  // The arguments only: a value name inside the program's own path must not count.
  m_nMainPid = CommandLineNumber(m_strCmdLine, "pID");
  m_nMainTid = CommandLineNumber(m_strCmdLine, "tID");
  m_strUp = CommandLineText(m_strCmdLine, "up");

  SetRegistryKey("RUVO");
  // SetRegistryKey must come first so that GetProfileString reads the user's profile under "RUVO".
  // The silent switch ends the run before any box is shown.
  if (GetProfileString("config", "silent") == "TRUE") return FALSE;
  if (!IsAdministrator()) {
    UpdaterBox("系统检测到您是非管理员身份，Zunpa升级程序不能运行\n", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // GetLastError is read right after CreateMutexW. ERROR_ALREADY_EXISTS means another updater run
  // holds the name, so this one brings that run's window forward and leaves. The winner keeps its
  // handle in m_hMutex until the destructor, so the name stays taken for the whole run.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"zunpaUpdateNew.exe");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (HWND first = FindWindowW(nullptr, Wide(kUpdaterCaption).c_str())) SetForegroundWindow(first);
    if (mutex) CloseHandle(mutex);
    return FALSE;
  }
  m_hMutex = mutex;
  RunUpdate();
  return FALSE;
}

// Order matters: FindMainProgram(false) must run before the mode is used, because every branch
// below reads m_bMainRunning. The repair request from "up" can change the mode the version check
// gave.
void CzunpaUpdateApp::RunUpdate() {
  CUpdater& u = m_engine;
  u.m_dwOwnPid = GetCurrentProcessId();
  u.m_dwOwnTid = GetCurrentThreadId();
  u.SetUpPaths(m_strUpdateServer, m_strTestServer);
  FindMainProgram(false);
  u.m_strMode = ApplyRepairRequest(u.CheckVersions(), m_strUp);
  const std::string mode = u.m_strMode;

  if (mode == "000") {
    if (!u.m_bMainRunning) {
      // An empty server version means that package's request failed, so "000" is then reported as
      // a failure rather than as up to date.
      bool allKnown = !u.m_strServerVersion[0].empty() && !u.m_strServerVersion[1].empty() &&
                      !u.m_strServerVersion[2].empty();
      UpdaterBox(allKnown ? "您的Zunpa是最新版本，不需要升级" : "升级失败");
    }
    return;
  }
  WriteLog("升级开始");

  // Packages downloaded by an earlier run are installed without downloading again.
  std::array<bool, 3> pending{};
  if (u.HasPendingDownloads(pending)) {
    if (u.m_bMainRunning) {
      // Without a pID argument the user is asked first. Started by the main program (pID given),
      // the updater closes it without asking. Declining leaves the downloaded packages for a later
      // run.
      if (m_nMainPid == 0 && !AskRestart()) return;
      CloseMainOnce();
    }
    // When unpacking fails, the run falls through and downloads again.
    if (u.InstallPackages()) {
      WriteLog("成功解压上次下载的文件，不需再升级");
      u.RestartMainProgram();
      return;
    }
    WriteLog("解压上次下载的文件失败，需再重新下载");
  }

  // A forced update closes the main program without asking. The dialog's worker then downloads and
  // installs, and the dialog restarts the program.
  if (HasForcedUpdate(mode)) {
    if (u.m_bMainRunning) CloseMainOnce();
    UpdaterBox(mode[0] == '2' ? "您的Zunpa版本已经不能使用，请升级到新版本！" : "您的标签库已经不能使用，请升级到新版本！");
    CzunpaUpdateDlg dialog(u);
    dialog.DoModal();
    return;
  }

  std::array<bool, 3> done{};
  u.SilentDownload(done);
  if (mode[0] == '1') {
    // A failed main-program install is reported only when the user agreed and the program was
    // closed for it.
    bool confirmed = false;
    if (u.m_bMainRunning) {
      if (!AskRestart()) return;
      confirmed = true;
      CloseMainOnce();
    }
    u.InstallPackages();
    if (confirmed && !(u.InstalledFlags() & kMainCurrent)) UpdaterBox("升级生效失败，请手动重起Zunpa！");
  } else {
    u.InstallPackages();
    // In this branch the main program keeps running. It is told through its thread when libraries
    // changed, and only if tID was given.
    if (m_nMainTid != 0 && LibrariesReplaced(mode, u.InstalledFlags()))
      PostThreadMessageW(static_cast<DWORD>(m_nMainTid), WM_ZUNPA_LIBRARIES_INSTALLED, 0, 0);
  }
  WriteLog("升级结束");
  // RestartMainProgram starts the program again only when this run closed it.
  if (u.m_bMainRunning) {
    if (mode[0] == '1') u.RestartMainProgram();
  } else {
    UpdaterBox(OptionalUpdateResult(mode, u.InstalledFlags()));
  }
}

bool CzunpaUpdateApp::AskRestart() {
  if (UpdaterBox(kRestartQuestion, MB_YESNO) == IDYES) return true;
  WriteLog(kDeclined);
  return false;
}

void CzunpaUpdateApp::CloseMainOnce() {
  // The flag is set before closing, so a second call in the same run does nothing. Any nonzero
  // result (not opened, wait failed or timed out) falls back to terminating by name.
  if (m_engine.m_bMainClosed) return;
  m_engine.m_bMainClosed = true;
  if (CloseMainProgram() != 0) FindMainProgram(true);
}

int CzunpaUpdateApp::CloseMainProgram() {
  PostThreadMessageW(static_cast<DWORD>(m_nMainTid), WM_QUIT, 0, 0);
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(m_nMainPid));
  if (!process) return -1;
  // A main program that does not answer the request in time is terminated by name.
  WaitResult r = WaitDispatching(process, m_dwCloseMainWaitMs, false);
  CloseHandle(process);
  // Both failure codes are nonzero, which CloseMainOnce takes as a reason to terminate.
  if (r == WaitResult::Failed) return static_cast<int>(WAIT_FAILED);
  if (r != WaitResult::Signalled) return static_cast<int>(WAIT_TIMEOUT);
  WriteLog("关闭主程序完毕");
  return 0;
}

void CzunpaUpdateApp::FindMainProgram(bool terminate) {
  // Only the instance this run is for: the one that started it (its id), or
  // else the program folder's own "zunpa.exe" in this session; never a
  // program of the same name elsewhere.
  const std::string program = m_engine.m_strAppFolder + "zunpa.exe";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // Without a snapshot, m_bMainRunning stays as it was.
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"zunpa.exe") != 0) continue;
    // With a pID given, only that process can match; with pID 0, any process named "zunpa.exe"
    // goes on to the session and path checks.
    if (m_nMainPid != 0 && entry.th32ProcessID != static_cast<DWORD>(m_nMainPid)) continue;
    HANDLE process =
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (!process) continue;
    if (!InOwnSession(entry.th32ProcessID) || lstrcmpiW(Wide(ProcessImage(process)).c_str(), Wide(program).c_str()) != 0) {
      CloseHandle(process);
      continue;
    }
    // The first match ends the search, so at most one process is marked or terminated.
    m_engine.m_bMainRunning = true;
    if (terminate) {
      TerminateProcess(process, 0);
      // Waits with no limit for the terminated process to end before logging.
      bool ended = WaitDispatching(process, INFINITE, false) == WaitResult::Signalled;
      WriteLog(ended ? "关闭主程序完毕" : "关闭主程序失败");
    }
    CloseHandle(process);
    break;
  }
  CloseHandle(snapshot);
}
