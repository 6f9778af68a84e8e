// The floor of the start-up benchmark: the least a program does to show a
// 360 x 60 layered window with per-pixel alpha (a blue bar on a transparent margin).
#include <windows.h>

#include "floor_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
  HWND window = ShowFloorWindow(instance, L"Floor");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_CLOSE || (msg.hwnd == window && msg.message == WM_KEYDOWN)) break;
    DispatchMessageW(&msg);
    if (!IsWindow(window)) break;
  }
  return 0;
}
