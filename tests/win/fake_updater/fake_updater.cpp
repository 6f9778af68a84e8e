// Stands in for zunpaUpdate.exe in tests: owns a message queue, tells the test
// it is ready through the event named on its command line, and ends on
// WM_QUIT unless started with --ignore-quit. A repair run ("/up") ends at once,
// having repaired nothing.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  bool ignoreQuit = false;
  const wchar_t* ready = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--ignore-quit") == 0) ignoreQuit = true;
    if (std::wcscmp(argv[i], L"--ready") == 0 && i + 1 < argc) ready = argv[++i];
    if (std::wcscmp(argv[i], L"/up") == 0) return 0;
  }
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // creates the queue
  if (ready) {
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready);
    if (event) {
      SetEvent(event);
      CloseHandle(event);
    }
  }
  for (;;) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0 && !ignoreQuit) return 0;
    if (r == -1) Sleep(10);
  }
}
