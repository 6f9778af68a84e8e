#include "messenger.h"

#include <cstdio>

#include "support/ui_support.h"
#include "win/afx.h"

namespace imtest {

namespace {

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"zunpa-im-test\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

}  // namespace

Messenger::Messenger(const wchar_t* processName, int kind, const std::wstring& sentence, const std::wstring& title) {
  const std::wstring folder = TempFolder();
  const std::wstring exe = folder + processName;
  record_ = folder + processName + L"-" + std::to_wstring(kind) + L".txt";
  // Deleting the old record first keeps an earlier run's "ready" line from ending the wait before
  // this process writes its own.
  DeleteFileW(record_.c_str());
  CopyFileW(Wide(ZUNPA_FAKE_MESSENGER).c_str(), exe.c_str(), FALSE);
  std::wstring command = L"\"" + exe + L"\" " + std::to_wstring(kind) + L" \"" + record_ + L"\" \"" + sentence + L"\"";
  if (!title.empty()) command += L" \"" + title + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  // When the start fails, top_ stays null, and the tests check that through Top().
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return;
  // A Wine process can take many seconds to start on a busy machine.
  wintest::WaitFor([&] { return Record().find("ready") != std::string::npos && (top_ = FindTop()) != nullptr; }, 30000);
}

Messenger::~Messenger() {
  if (top_) PostMessageW(top_, WM_CLOSE, 0, 0);
  if (pi_.hProcess) {
    // Gives the posted close 5 s to end the process before terminating it.
    if (WaitForSingleObject(pi_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
}

std::string Messenger::Record() const {
  std::string text;
  if (FILE* f = _wfopen(record_.c_str(), L"rb")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    fclose(f);
  }
  return text;
}

std::string Messenger::RecordOnce(const char* line) const {
  std::string record = Record();
  // Polls at most 100 times 20 ms, about 2 s, and returns the last read even if the line never
  // came.
  for (int i = 0; i < 100 && record.find(line) == std::string::npos; ++i) {
    Sleep(20);
    record = Record();
  }
  return record;
}

bool Messenger::BringToFront() const { return wintest::BringToForeground(top_); }

HWND Messenger::FindTop() const {
  // Top-level windows are walked in Z order, topmost first, so the first visible one of the
  // process is its topmost.
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == pi_.dwProcessId && IsWindowVisible(w)) return w;  // a top-level window, owned or not
  }
  return nullptr;
}

}  // namespace imtest
