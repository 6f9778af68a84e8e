// The floor of the exit benchmark: a program that makes the same kinds of
// objects as zunpa.exe (GDI+, OLE, a layered window, a tray icon, an
// asynchronous WinInet session with a connection that has served a request, a
// worker thread waiting for work) and releases them all when its window is
// closed. Usage: exit_floor <service address>
#include <windows.h>
#include <gdiplus.h>
#include <ole2.h>
#include <shellapi.h>
#include <wininet.h>

#include "floor_window.h"

namespace {

HANDLE g_stop = nullptr;

DWORD WINAPI Worker(LPVOID) {
  WaitForSingleObject(g_stop, INFINITE);
  return 0;
}

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  if (context && status == INTERNET_STATUS_REQUEST_COMPLETE) SetEvent(reinterpret_cast<HANDLE>(context));
}

// One POST to the service on an asynchronous session, as the panels send theirs.
void Request(HINTERNET connection) {
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HINTERNET request = HttpOpenRequestW(connection, L"POST", L"/stats", nullptr, nullptr, nullptr, 0,
                                       reinterpret_cast<DWORD_PTR>(done));
  if (request) {
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0) && GetLastError() == ERROR_IO_PENDING)
      WaitForSingleObject(done, 5000);
    char buffer[4096];
    DWORD read = 0;
    if (!InternetReadFile(request, buffer, sizeof buffer, &read) && GetLastError() == ERROR_IO_PENDING)
      WaitForSingleObject(done, 5000);
    InternetCloseHandle(request);
  }
  CloseHandle(done);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t* line, int) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR gdiplus = 0;
  Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
  OleInitialize(nullptr);

  HWND window = ShowFloorWindow(instance, L"Floor");

  NOTIFYICONDATAW tray = {};
  tray.cbSize = sizeof tray;
  tray.hWnd = window;
  tray.uID = 1;
  tray.uFlags = NIF_ICON | NIF_TIP;
  tray.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  Shell_NotifyIconW(NIM_ADD, &tray);

  HINTERNET session = InternetOpenW(L"exit_floor", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
  InternetSetStatusCallbackW(session, OnStatus);
  wchar_t host[256] = {};
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  InternetCrackUrlW(line, 0, 0, &parts);
  HINTERNET connection = InternetConnectW(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (connection) Request(connection);

  g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = CreateThread(nullptr, 0, Worker, nullptr, 0, nullptr);
  SetWindowTextW(window, L"Floor ready");

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_CLOSE) break;
    DispatchMessageW(&msg);
  }

  Shell_NotifyIconW(NIM_DELETE, &tray);
  SetEvent(g_stop);
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  CloseHandle(g_stop);
  if (connection) InternetCloseHandle(connection);
  InternetCloseHandle(session);
  DestroyWindow(window);
  OleUninitialize();
  Gdiplus::GdiplusShutdown(gdiplus);
  return 0;
}
