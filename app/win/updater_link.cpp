// The main program's side of the exchange with the updater.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "app/globals.h"
#include "app/updater_ids.h"
#include "app/win/config.h"
#include "app/win/zunpa_app.h"
#include "common/log.h"
#include "win/afx.h"
#include "win/msg_wait.h"
#include "win/shell_open.h"

DWORD g_dwCloseUpdaterWaitMs = 10000;

namespace {

constexpr DWORD kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED

constexpr char kNoLibraryText[] =
    "图聊和图礼的标签库都已损坏，修复没有成功，Zunpa不能启动。\n"
    "请检查网络连接后再启动Zunpa（启动时会再次修复）；如果仍然不行，请重新安装Zunpa。";

// Starts the updater; the process handle, or null when it could not start.
HANDLE LaunchUpdater(const std::string& arguments) {
  // The path quoted: a folder with blanks must not let Windows try its parts as programs.
  std::wstring program = Wide(g_strAppFolder + "zunpaUpdate.exe");
  std::wstring line = L"\"" + program + L"\"" + Wide(arguments);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    return pi.hProcess;
  }
  if (GetLastError() != kElevationRequired) return nullptr;
  // The updater asks for administrator rights: the shell asks the user for them.
  return ShellOpen(program, Wide(arguments), L"", SW_SHOWNORMAL);
}

}  // namespace

BOOL CzunpaApp::StartUpdater(int failedLibraries) {
  static const char* const kRepair[] = {"", " /up 020", " /up 002", " /up 022"};
  std::string arguments = Fmt(" /pID %ld /tID %ld", static_cast<long>(GetCurrentProcessId()),
                              static_cast<long>(GetCurrentThreadId()));
  if (failedLibraries > 0 && failedLibraries < 4) arguments += kRepair[failedLibraries];
  if (failedLibraries == 0) {  // nothing to repair: it starts once the bar is up
    m_strPendingUpdaterArguments = arguments;
    return TRUE;
  }
  HANDLE updater = LaunchUpdater(arguments);
  if (!updater) return TRUE;  // no updater: start with what there is
  // The repair run: wait for it while this thread keeps dispatching; a quit request ends the program.
  WaitResult r = WaitDispatching(updater, INFINITE, true);
  CloseHandle(updater);
  if (r == WaitResult::Quit) return FALSE;
  // The program starts with the channel whose library loads.
  if (InitTagLibraries() != 3) return TRUE;
  WriteLog("标签库修复失败，程序不能启动！");
  MessageBoxGbk(nullptr, kNoLibraryText, "Zunpa", MB_ICONERROR);
  return FALSE;
}

void CzunpaApp::LaunchPendingUpdater() {
  if (m_strPendingUpdaterArguments.empty()) return;
  std::string arguments;
  arguments.swap(m_strPendingUpdaterArguments);
  if (HANDLE updater = LaunchUpdater(arguments)) CloseHandle(updater);
}

int CloseUpdater() {
  PostThreadMessageW(static_cast<DWORD>(g_nUpdaterTid), WM_QUIT, 0, 0);
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(g_nUpdaterPid));
  if (!process) return -1;
  // An updater that does not answer the quit request is left to KillUpdaterByName.
  WaitResult r = WaitDispatching(process, g_dwCloseUpdaterWaitMs, false);
  CloseHandle(process);
  if (r != WaitResult::Signalled) return -1;
  WriteLog("关闭升级程序完毕");
  return 0;
}

int KillUpdaterByName() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  int result = 1;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"zunpaUpdate.exe") != 0) continue;
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID);
    result = TerminateProcess(process, 0);
    if (process) {
      WaitResult r = WaitDispatching(process, INFINITE, false);
      WriteLog(r == WaitResult::Signalled ? "关闭升级程序完毕" : "关闭升级程序失败");
      CloseHandle(process);
    } else {
      WriteLog("关闭升级程序失败");
    }
    break;
  }
  CloseHandle(snapshot);
  return result;
}

BOOL ReplacePendingUpdater() {
  std::string waiting = g_strAppFolder + "zunpaUpdate.exe.temp";
  std::string program = g_strAppFolder + "zunpaUpdate.exe";
  if (!PathExists(waiting)) return TRUE;
  const std::string& commandLine = AfxGetApp()->m_strCmdLine;
  if (!commandLine.empty()) {
    UpdaterIds ids = ParseUpdaterIds(commandLine);
    g_nUpdaterPid = ids.pid;
    g_nUpdaterTid = ids.tid;
    if (CloseUpdater() != 0) KillUpdaterByName();
  }
  // Replaced in one step: when that fails the old updater stays and the program starts all the same.
  if (!MoveFileExW(Wide(waiting).c_str(), Wide(program).c_str(), MOVEFILE_REPLACE_EXISTING))
    WriteLog(Fmt("拷贝文件出错 %s", program.c_str()));
  return TRUE;
}
