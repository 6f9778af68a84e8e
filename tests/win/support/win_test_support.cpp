/*
 * Sets up and tears down the files, registry records and processes that a test of the program
 * needs. TempFolder makes a fresh folder under the temp path and deletes it, with everything in
 * it, on destruction. ProgramFolder copies the built executable and its folders into such a folder
 * and clears the program's per-user start records both before and after the test. Start launches a
 * process and can wait on a named event for it to report ready; WaitExit and Kill end it.
 * AnswerMessageBox runs as a thread procedure that waits for the program's message box, records
 * its icon and text, and confirms it.
 */
#include "support/win_test_support.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <atomic>

#include "win/afx.h"
#include "win/msg_wait.h"

namespace wintest {

// Each name combines the process id, a per-process counter and the tick count. There are up to 101
// attempts, after which path_ keeps the last name even if creating it failed.
TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // A folder nobody used before: Wine gives a process id out again soon, and a
  // folder an earlier test process could not remove would bring its files in.
  const std::string base = Narrow(temp) + "zunpa_test_" + std::to_string(GetCurrentProcessId()) + "_";
  for (int attempt = 0;; ++attempt) {
    path_ = base + std::to_string(counter++) + "_" + std::to_string(GetTickCount64()) + "\\";
    // SHCreateDirectoryExW fails for an existing folder, so only a newly made folder ends the loop
    // early.
    if (SHCreateDirectoryExW(nullptr, Wide(path_).c_str(), nullptr) == ERROR_SUCCESS || attempt == 100) break;
  }
}

// path_ ends with a backslash, which is dropped; the folder and its contents are deleted without
// any UI.
TempFolder::~TempFolder() {
  std::wstring from = Wide(path_.substr(0, path_.size() - 1));
  from.push_back(L'\0');  // double-zero terminated list
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

namespace {

// Clears what earlier runs of the program left for the current user: its registry key and folder
// value, its browser-emulation entry, and the identity file, which is made writable first so a
// read-only file can still be deleted.
void RemoveStartRecords() {
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RUVO", L"zunpaFolder");
  RegDeleteKeyValueW(HKEY_CURRENT_USER,
                     L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
                     L"zunpa.exe");
  std::wstring ini = Wide(IdentityFile());
  SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(ini.c_str());
}

// Copies a folder of the built program folder (dist) into `to`.
void CopyDistFolder(const std::string& name, const std::string& to) {
  std::string dist = ZUNPA_EXE;
  // The folder of the built executable plus name gives the source, which FO_COPY copies as a whole
  // folder into to.
  std::wstring from = Wide(dist.substr(0, dist.find_last_of("\\/") + 1) + name);
  from.push_back(L'\0');
  std::wstring target = Wide(to);
  target.push_back(L'\0');
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_COPY;
  op.pFrom = from.c_str();
  op.pTo = target.c_str();
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

}  // namespace

// Copies the executable, the image folder, and either the shipped skins or a minimal default skin
// with an empty config. The start records are cleared last so that none survive from earlier runs.
ProgramFolder::ProgramFolder(bool shippedSkins) : exe_(folder_.path() + "zunpa.exe") {
  CopyFileW(Wide(ZUNPA_EXE).c_str(), Wide(exe_).c_str(), FALSE);
  CopyDistFolder("image", path());
  if (shippedSkins) {
    CopyDistFolder("skin", path());
  } else {
    CreateDirectoryW(Wide(path() + "skin").c_str(), nullptr);
    CreateDirectoryW(Wide(path() + "skin\\default").c_str(), nullptr);
    WriteFile(path() + "skin\\default\\config.xml", "<config></config>");
  }
  RemoveStartRecords();
}

ProgramFolder::~ProgramFolder() { RemoveStartRecords(); }

std::string IdentityFile() {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  return Narrow(system) + "\\ruvo.ini";
}

std::string ProgramFolder::Log() const { return ReadFile(path() + "log.txt"); }

// Shares read, write and delete, so a file the program still holds open can be read; a missing
// file gives an empty string, as does an empty one.
std::string ReadFile(const std::string& gbkPath) {
  HANDLE f = CreateFileW(Wide(gbkPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string data;
  char buf[4096];
  DWORD n;
  while (::ReadFile(f, buf, sizeof buf, &n, nullptr) && n) data.append(buf, n);
  CloseHandle(f);
  return data;
}

void WriteFile(const std::string& gbkPath, const std::string& bytes) {
  // CREATE_ALWAYS replaces any existing file, so the file holds exactly bytes afterwards.
  HANDLE f = CreateFileW(Wide(gbkPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(f);
}

// Slashes are normalised and a trailing backslash dropped so that the appended \* names the
// folder's contents: from "a/b/" the source becomes "a\b\*". True only when SHFileOperationW
// returns 0.
bool CopyFolderContents(const std::string& from, const std::string& to) {
  std::wstring source = Wide(from), target = Wide(to);
  for (std::wstring* path : {&source, &target}) {
    for (wchar_t& c : *path)
      if (c == L'/') c = L'\\';
    if (path->back() == L'\\') path->pop_back();
  }
  source += L"\\*";
  source.push_back(L'\0');  // double-zero terminated lists
  target.push_back(L'\0');
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_COPY;
  op.pFrom = source.c_str();
  op.pTo = target.c_str();
  op.fFlags = FOF_NO_UI;
  return SHFileOperationW(&op) == 0;
}

// Matches each snapshot entry's executable name case-insensitively; the list is empty when the
// snapshot fails.
std::vector<DWORD> ProcessesNamed(const wchar_t* exe) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (lstrcmpiW(entry.szExeFile, exe) == 0) ids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return ids;
}

// Each process is terminated and waited for up to 5 seconds; one that cannot be opened is skipped.
void KillProcessesNamed(const wchar_t* exe) {
  for (DWORD id : ProcessesNamed(exe)) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
    if (!process) continue;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
}

bool FileExists(const std::string& gbkPath) { return PathFileExistsW(Wide(gbkPath).c_str()); }

Process Start(const std::string& program, const std::string& arguments, bool waitReady) {
  static std::atomic<int> counter{0};
  // The event name is unique per test process and per call, so parallel starts do not share an
  // event.
  std::wstring eventName = L"zunpa_test_ready_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(counter++);
  HANDLE ready = waitReady ? CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()) : nullptr;
  // arguments follows the quoted program directly, so it needs its own leading space.
  std::wstring line = L"\"" + Wide(program) + L"\"" + Wide(arguments);
  if (waitReady) line += L" --ready " + eventName;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  Process p;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    p = {pi.hProcess, pi.dwProcessId, pi.dwThreadId};
    // Waits up to 20 seconds for the child to signal the event; p is returned whether or not it
    // did.
    if (ready) WaitForSingleObject(ready, 20000);
  }
  if (ready) CloseHandle(ready);
  return p;
}

long WaitExit(const Process& p, DWORD timeoutMs) {
  // Gives -1 for a missing process handle or for any wait result other than signalled within the
  // time-out.
  if (!p.process || WaitDispatching(p.process, timeoutMs, false) != WaitResult::Signalled) return -1;
  DWORD code = 0;
  GetExitCodeProcess(p.process, &code);
  return static_cast<long>(code);
}

// The handle is closed here, so p must not be used afterwards.
void Kill(const Process& p) {
  if (!p.process) return;
  TerminateProcess(p.process, 1);
  WaitForSingleObject(p.process, 5000);
  CloseHandle(p.process);
}

namespace {

// Records the icon of an icon-style Static and the text of the others; a later non-empty text
// overwrites an earlier one.
BOOL CALLBACK ReadBoxChild(HWND child, LPARAM seenBox) {
  SeenBox& seen = *reinterpret_cast<SeenBox*>(seenBox);
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (_wcsicmp(name, L"Static") != 0) return TRUE;
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  } else {
    wchar_t text[256] = {};
    GetWindowTextW(child, text, 256);
    if (text[0]) seen.text = text;
  }
  return TRUE;
}

// A visible box captioned "Zunpa": a dialog with a button (the program's bar
// is a "Zunpa" dialog too, without one).
HWND VisibleZunpaBox() {
  for (HWND w = FindWindowW(L"#32770", L"Zunpa"); w; w = FindWindowExW(nullptr, w, L"#32770", L"Zunpa"))
    if (IsWindowVisible(w) && FindWindowExW(w, nullptr, L"Button", nullptr)) return w;
  return nullptr;
}

}  // namespace

// Polls every 50 ms, for up to 30 seconds, until a box's static text has been read. It then copies
// what it saw into seen when one is given and posts IDOK; a box that showed but whose text never
// arrived is still answered. Returns 0 when no box appeared, 1 otherwise.
DWORD WINAPI AnswerMessageBox(void* seen) {
  HWND box = nullptr;
  SeenBox read;
  // The box once its text is in: the text may still be on its way while the box shows.
  for (DWORD start = GetTickCount(); read.text.empty() && GetTickCount() - start < 30000; Sleep(50))
    if ((box = VisibleZunpaBox())) EnumChildWindows(box, ReadBoxChild, reinterpret_cast<LPARAM>(&read));
  if (!box) return 0;
  if (seen) *static_cast<SeenBox*>(seen) = read;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return 1;
}

}  // namespace wintest
