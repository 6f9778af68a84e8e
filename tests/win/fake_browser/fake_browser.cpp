// A stand-in default browser: registered for http addresses in a test, it
// appends the address it was asked to open (its arguments) as one line to the
// file named by ZUNPA_FAKE_BROWSER_LOG, then ends.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  wchar_t log[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"ZUNPA_FAKE_BROWSER_LOG", log, MAX_PATH)) return 1;
  HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  for (int i = 1; i < argc; ++i) {
    char line[2048];
    int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, line, sizeof line - 2, nullptr, nullptr);
    if (n <= 0) continue;
    line[n - 1] = '\n';
    DWORD written;
    WriteFile(file, line, n, &written, nullptr);
  }
  CloseHandle(file);
  return 0;
}
