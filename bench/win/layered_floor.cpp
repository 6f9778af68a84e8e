// The floor of the start-up benchmark: the least a program does to show a
// 360 x 60 layered window with per-pixel alpha (a blue bar on a transparent margin).
#include <windows.h>

#include <cstdint>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"ZunpaFloor";
  RegisterClassW(&wc);
  const int w = 360, h = 60;
  int x = GetSystemMetrics(SM_CXSCREEN) - w - 225, y = GetSystemMetrics(SM_CYSCREEN) - h - 30;
  HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, wc.lpszClassName, L"Floor", WS_POPUP, x, y, w, h,
                                nullptr, nullptr, instance, nullptr);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int j = 6; j < h - 6; ++j)
    for (int i = 6; i < w - 6; ++i) pixels[j * w + i] = 0xFF2F7FDF;  // opaque blue, premultiplied
  SelectObject(memory, surface);
  POINT position = {x, y}, origin = {0, 0};
  SIZE size = {w, h};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(window, screen, &position, &size, memory, &origin, 0, &blend, ULW_ALPHA);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_CLOSE || (msg.hwnd == window && msg.message == WM_KEYDOWN)) break;
    DispatchMessageW(&msg);
    if (!IsWindow(window)) break;
  }
  return 0;
}
