// Driving our windows as a user does: find them, point and click with real
// input (SendInput), read their state and their pixels, take screenshots.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/win_test_support.h"

namespace wintest {

// A top-level window of the process with the title (class `cls` unless null),
// visible or not; waits up to `timeoutMs`. Null on time-out.
HWND WaitForWindow(DWORD pid, const wchar_t* cls, const std::string& title, DWORD timeoutMs);
// A visible top-level window of the process with the class (title too unless
// empty), other than `except`; null on time-out.
HWND WaitForVisibleClass(DWORD pid, const wchar_t* cls, DWORD timeoutMs, HWND except = nullptr,
                         const std::string& title = "");
// Waits until `condition` holds (polled every 50 ms, messages dispatched); its last value.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
  for (DWORD waited = 0;; waited += 50) {
    if (condition()) return true;
    if (waited >= timeoutMs) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(50);
  }
}

// Makes the top-level `window` the foreground window, as a click on it would:
// asks again until the window is in front and its own thread has taken the
// activation (a program under test may take the foreground back meanwhile, and
// another process activates asynchronously). False on time-out; then
// ForegroundReport() tells what was in front.
bool BringToForeground(HWND window, DWORD timeoutMs = 10000);
// Whether `window` is the foreground window and active in its own thread.
bool IsForeground(HWND window);
// Waits until `control` has the keyboard focus of its thread, its top-level
// window is in front and the thread has settled there (keys typed then reach
// the control). False on time-out.
bool WaitForFocus(HWND control, DWORD timeoutMs = 3000);
// What holds the foreground now and the visible top-level windows from the top
// down, for failure messages.
std::string ForegroundReport();

// Ends a program whose main window is titled "Zunpa": WM_CLOSE to it once it
// exists (it may be hidden), then waits; the exit code, -1 on time-out (the
// program is then killed).
long CloseMainWindowAndWait(const Process& p, DWORD timeoutMs);

// Real mouse input at a point of the window's client area (screen pixels).
void PointAt(HWND window, int x, int y);
// Points at the point and stays there as a hand does (arriving again with a
// small move every half second) until `condition` holds; its last value.
template <typename Condition>
bool PointAtUntil(HWND window, int x, int y, Condition condition, DWORD timeoutMs) {
  int polls = 0;
  return WaitFor([&] {
    if (polls++ % 10 == 0) PointAt(window, x, y);
    return condition();
  }, timeoutMs);
}
void ClickAt(HWND window, int x, int y);
void DoubleClickAt(HWND window, int x, int y);
void PressAt(HWND window, int x, int y);    // button down
void ReleaseAt(HWND window, int x, int y);  // button up (after moving there)
void MoveMouseTo(int screenX, int screenY);
// A click at a screen point by xdotool (a Linux program that Wine starts): the
// X pointer jumps there and clicks, as a hand's mouse does; the X events reach
// Wine as they do from a user, which SendInput does not reproduce.
bool XClickAt(int screenX, int screenY);
// Real keyboard input: the keys go down in order and come up in reverse (a chord such as
// {VK_CONTROL, 'Q'}); the keyboard focus of the moment receives them.
void PressKeys(std::initializer_list<WORD> keys);
// The text of another process's window (WM_GETTEXT), GBK.
std::string WindowText(HWND window);
// Class, text, process and visibility of a window, for failure messages.
std::string DescribeWindow(HWND window);

// Real keyboard input to the window with the focus: text as Unicode key
// strokes (GBK in), and one key, with Ctrl held when `ctrl`.
void TypeText(const std::string& gbkText);
// The same with any Unicode text (characters outside GBK, surrogate pairs).
void TypeUnicode(const std::wstring& text);
void PressKey(WORD vk, bool ctrl = false);

RECT WindowRect(HWND window);
// The colour on the screen as the user sees it (composited), 0x00BBGGRR.
COLORREF ScreenPixel(int x, int y);
// The screen's pixels of a rectangle, read at once, row by row (empty for an empty rectangle).
std::vector<COLORREF> ScreenPixels(const RECT& r);
// The text of a tooltip control of another process (TTM_GETTEXTW through its memory).
std::string TooltipText(HWND tooltip, HWND tool);
// A visible top-level window of the process that has a control with this id
// (the channel panel: its input box 1006); null when none shows now.
HWND VisibleWindowWithItem(DWORD pid, int itemId);
// Answers the program's copy settings dialog (its panel holds the check box
// 1020 and the OK button 1021) with real clicks: the check box when the
// reminder is to be switched off, then OK. False when it did not show.
bool ConfirmCopySettings(DWORD pid, bool switchReminderOff, DWORD timeoutMs = 10000);

// A visible message box (dialog class #32770) captioned `caption`, in any
// process, other than `except`; waits up to `timeoutMs`, null on time-out.
// Under Wine a box with a warning icon can take tens of seconds to appear.
HWND WaitForMessageBox(const std::string& caption, DWORD timeoutMs, HWND except = nullptr);
// A visible dialog captioned `caption` in any process, with or without buttons
// (a progress window); null on time-out.
HWND WaitForDialog(const std::string& caption, DWORD timeoutMs);
// The box's message (its static text without the icon).
std::string MessageBoxText(HWND box);
// Presses the box's button (IDOK, IDYES, IDNO, IDCANCEL...) as a click does;
// false when the box has no such button.
bool PressMessageBoxButton(HWND box, int buttonId);

// GDI objects of this process: GetGuiResources, or where that reports none
// (Wine), the in-use entries of the process's GDI handle table.
int GdiObjectCount();

// Screenshot of a window's rectangle, or of the whole screen for null, as PNG.
bool CapturePng(HWND window, const std::string& gbkPath);

}  // namespace wintest
