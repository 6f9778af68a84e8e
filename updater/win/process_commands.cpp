// Process commands of the script interpreter: "Process kill" terminates
// processes, "Process SafeKill" posts a message to every thread they own;
// both only for processes whose program file lies in the program folder.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

#include "common/syserror.h"
#include "updater/win/process_image.h"
#include "updater/win/run_pulic.h"
#include "win/afx.h"

namespace {

// The ids of the running processes (at most 1,024); false when they cannot be listed.
bool ListProcesses(std::vector<DWORD>& ids) {
  // Room for 1,024 ids; EnumProcesses reports the bytes it filled, so the resize keeps only real
  // ids, e.g. 840 bytes gives 210.
  ids.assign(1024, 0);
  DWORD bytes = 0;
  if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return false;
  ids.resize(bytes / sizeof(DWORD));
  return true;
}

// Case-insensitive, so "Zunpa.EXE" matches "zunpa.exe"; the "" of an unopenable process matches
// only an empty name.
bool SameName(const std::string& a, const std::string& b) { return lstrcmpiW(Wide(a).c_str(), Wide(b).c_str()) == 0; }

}  // namespace

// Gives "" when the process cannot be opened and "<unknown>" when it opens but no name is read;
// with room for one module handle, EnumProcessModules returns the executable's own module first.
std::string CRunPulic::ProcessBaseName(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  if (!process) return "";
  std::string name = "<unknown>";
  HMODULE module = nullptr;
  DWORD needed = 0;
  wchar_t base[MAX_PATH] = {};
  if (EnumProcessModules(process, &module, sizeof module, &needed) &&
      GetModuleBaseNameW(process, module, base, MAX_PATH))
    name = Narrow(base);
  CloseHandle(process);
  return name;
}

bool CRunPulic::ProcessAllowed(HANDLE process) {
  if (IsInFolder(ProcessImage(process), folder_)) return true;
  Refuse();
  return false;
}

bool CRunPulic::KillProcess(DWORD pid) {
  // Checked and ended through the same handle: the process checked is the one ended.
  HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) {
    SayError(static_cast<long>(GetLastError()));
    return false;
  }
  if (!ProcessAllowed(process)) {
    CloseHandle(process);
    return false;
  }
  if (TerminateProcess(process, 0)) {
    CloseHandle(process);
    SayDone();
    return true;
  }
  SayError(static_cast<long>(GetLastError()));
  CloseHandle(process);
  return false;
}

// A pid wins over a name. With a name, each listed process whose base name matches goes to
// KillProcess, which still checks its folder; failures per process are reported, yet the command
// returns true once the list was read.
bool CRunPulic::ProcessKill(const RegsCommand& c) {
  if (c.hasPid) return KillProcess(static_cast<DWORD>(c.pid));
  if (!c.hasProcessName || c.processName.empty()) return false;
  std::vector<DWORD> ids;
  if (!ListProcesses(ids)) {
    SayError(static_cast<long>(GetLastError()));
    return false;
  }
  for (DWORD id : ids)
    if (SameName(ProcessBaseName(id), c.processName)) KillProcess(id);
  return true;
}

// The folder check uses a short-lived query handle, closed before the thread snapshot is taken;
// threads are then picked by owner pid. Each gets the message with zero parameters, 100 ms apart,
// so five threads take about half a second.
bool CRunPulic::PostToProcessThreads(DWORD pid, UINT message) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) {
    SayError(static_cast<long>(GetLastError()));
    return false;
  }
  bool allowed = ProcessAllowed(process);
  CloseHandle(process);
  if (!allowed) return false;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    SayError(static_cast<long>(GetLastError()));
    return false;
  }
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  if (!Thread32First(snapshot, &entry)) {
    SayError(static_cast<long>(GetLastError()));
    CloseHandle(snapshot);
    return false;
  }
  do {
    if (entry.th32OwnerProcessID != pid) continue;
    PostThreadMessageW(entry.th32ThreadID, message, 0, 0);
    Sleep(100);
  } while (Thread32Next(snapshot, &entry));
  CloseHandle(snapshot);
  SayDone();
  return true;
}

// Same pid-then-name choice as ProcessKill, posting `message` instead of terminating; true once
// the process list was read, whatever each process gave.
bool CRunPulic::ProcessSafeKill(const RegsCommand& c) {
  if (!c.hasMessage) Say(0, "解析错误!");
  UINT message = static_cast<UINT>(c.message);
  if (c.hasPid) return PostToProcessThreads(static_cast<DWORD>(c.pid), message);
  if (!c.hasProcessName) return false;
  std::vector<DWORD> ids;
  if (!ListProcesses(ids)) {
    SayError(static_cast<long>(GetLastError()));
    return false;
  }
  for (DWORD id : ids)
    if (SameName(ProcessBaseName(id), c.processName)) PostToProcessThreads(id, message);
  return true;
}
