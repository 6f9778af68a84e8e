// What the Windows benchmarks share: a clock, medians, and zunpa.exe's
// picture chat panel opened by a real click on the bar.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ui_support.h"

namespace bench {

inline double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return 1000.0 * double(t.QuadPart) / double(f.QuadPart);
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

inline double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// Presses and releases `vk` in one go: the clock starts as the key goes down,
// with no hand's pause after it (wintest::PressKey holds each key 40 ms, which
// a timing would count).
inline void TapKey(WORD vk) {
  INPUT keys[2] = {};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = vk;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof keys[0]);
}

struct Panel {
  HWND bar = nullptr, panel = nullptr, input = nullptr, view = nullptr;
};

inline BOOL CALLBACK FindPanel(HWND w, LPARAM l) {
  if (!IsWindowVisible(w) || !GetDlgItem(w, 1006)) return TRUE;
  reinterpret_cast<Panel*>(l)->panel = w;
  return FALSE;
}

inline BOOL CALLBACK FindView(HWND w, LPARAM l) {
  wchar_t name[32];
  GetClassNameW(w, name, 32);
  if (wcscmp(name, L"ZunpaPageView") != 0) return TRUE;
  *reinterpret_cast<HWND*>(l) = w;
  return FALSE;
}

// The program's bar, once it is on the screen; null when it did not come.
inline HWND WaitForBar(const wintest::Process& p) {
  HWND bar = wintest::WaitForWindow(p.pid, L"#32770", "Zunpa", 30000);
  wintest::WaitFor([&] { return bar && IsWindowVisible(bar); }, 10000);
  return bar && IsWindowVisible(bar) ? bar : nullptr;
}

// Opens the picture chat panel (or the picture gift one) with a click on 图聊
// (图礼) of the default skin; false when it did not open.
inline bool OpenChatPanel(Panel& panel, bool gift = false) {
  panel.panel = nullptr;
  wintest::ClickAt(panel.bar, gift ? 153 : 99, 24);
  wintest::WaitFor([&] { return !EnumWindows(FindPanel, reinterpret_cast<LPARAM>(&panel)) && panel.panel; }, 10000);
  if (!panel.panel) return false;
  panel.input = GetDlgItem(panel.panel, 1006);
  EnumChildWindows(panel.panel, FindView, reinterpret_cast<LPARAM>(&panel.view));
  return true;
}

}  // namespace bench
