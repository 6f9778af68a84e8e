// The window of the benchmarks' floor programs: a 360 x 60 layered window
// with per-pixel alpha (a blue bar on a transparent margin) where zunpa.exe's
// bar opens, shown at once.
#pragma once

#include <windows.h>

#include <cstdint>

inline HWND ShowFloorWindow(HINSTANCE instance, const wchar_t* title) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"ZunpaFloor";
  RegisterClassW(&wc);
  const int w = 360, h = 60;
  int x = GetSystemMetrics(SM_CXSCREEN) - w - 225, y = GetSystemMetrics(SM_CYSCREEN) - h - 30;
  HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, wc.lpszClassName, title, WS_POPUP, x, y, w, h,
                                nullptr, nullptr, instance, nullptr);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int j = 6; j < h - 6; ++j)
    for (int i = 6; i < w - 6; ++i) pixels[j * w + i] = 0xFF2F7FDF;  // opaque blue, premultiplied
  HGDIOBJ old = SelectObject(memory, surface);
  POINT position = {x, y}, origin = {0, 0};
  SIZE size = {w, h};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(window, screen, &position, &size, memory, &origin, 0, &blend, ULW_ALPHA);
  ShowWindow(window, SW_SHOW);
  SelectObject(memory, old);
  DeleteObject(surface);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return window;
}
