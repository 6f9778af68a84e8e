// Starting the main program (and its read-me) again after an update, with the
// rights of the signed-in user rather than the elevated updater's.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "common/log.h"
#include "updater/win/updater_engine.h"
#include "win/shell_open.h"

namespace {

// Starts the program with a copy of the desktop shell's token, the way an
// elevated installer starts what the user runs next. False where there is no
// shell or its token cannot be used.
bool StartAsShellUser(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder) {
  HWND shell = GetShellWindow();
  DWORD shellPid = 0;
  if (!shell || !GetWindowThreadProcessId(shell, &shellPid) || shellPid == GetCurrentProcessId()) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shellPid);
  if (!process) return false;
  HANDLE token = nullptr, primary = nullptr;
  bool ok = OpenProcessToken(process, TOKEN_DUPLICATE, &token) &&
            DuplicateTokenEx(token, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT |
                                        TOKEN_ADJUST_SESSIONID,
                             nullptr, SecurityImpersonation, TokenPrimary, &primary);
  if (ok) {
    std::wstring line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWDEFAULT;
    PROCESS_INFORMATION pi = {};
    ok = CreateProcessWithTokenW(primary, 0, nullptr, line.data(), 0, nullptr, folder.empty() ? nullptr : folder.c_str(),
                                 &si, &pi);
    if (ok) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }
  if (primary) CloseHandle(primary);
  if (token) CloseHandle(token);
  CloseHandle(process);
  return ok;
}

}  // namespace

bool StartForUser(const std::string& program, const std::string& arguments, const std::string& folder) {
  std::wstring file = Wide(program), parameters = Wide(arguments), directory = Wide(folder);
  if (StartAsShellUser(file, parameters, directory)) return true;
  // No shell to start it through (or no right to its token): started directly.
  HANDLE process = ShellOpen(file, parameters, directory, SW_SHOWDEFAULT);
  if (!process) return false;
  CloseHandle(process);
  return true;
}

bool CUpdater::RestartMainProgram() {
  // Whenever the updater closed it, whatever the update came to: the program
  // folder is whole either way (packages are put in place all or none).
  if (!m_bMainClosed || m_bMainRestarted) return false;
  std::string program = m_strAppFolder + "zunpa.exe";
  if (!PathFileExistsW(Wide(program).c_str())) {
    WriteLog("Zunpa主程序文件不存在");
    return false;
  }
  // The program folder's own file, never one found on the search path.
  if (!StartForUser(program, Fmt("/pID %d /tID %d", static_cast<int>(m_dwOwnPid), static_cast<int>(m_dwOwnTid)),
                    m_strAppFolder)) {
    WriteLog("重启Zunpa主程序失败");
    return false;
  }
  m_bMainRestarted = true;
  WriteLog("重启Zunpa成功");
  return true;
}
