/*
 * Drives another process's windows with real input and reads back what they show. Window lookups
 * fill a small query struct and pass it through EnumWindows to a matching callback, which stores
 * the first hit and stops the enumeration. The header's WaitFor repeats such a lookup, dispatching
 * this thread's messages, until there is a hit or the time-out passes. Mouse helpers turn client
 * points into screen points and send absolute SendInput moves, each followed by a short pause;
 * keyboard helpers send virtual keys or Unicode characters. Pixel, tooltip and screenshot helpers
 * copy screen or remote memory into this process before reading it.
 */
#include "support/ui_support.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <cstdio>
#include <vector>

#include "win/afx.h"

namespace wintest {

namespace {

// Criteria for MatchWindow plus its result: a null cls or an empty title means that test is
// skipped, and found stays null until a window matches.
struct WindowQuery {
  DWORD pid;
  const wchar_t* cls;
  std::wstring title;
  bool visibleOnly;
  HWND except = nullptr;
  HWND found = nullptr;
};

// EnumWindows callback: TRUE skips a window and keeps enumerating, while FALSE stops at the first
// match, so found holds the first top-level window in Z order that passes every set test.
BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* q = reinterpret_cast<WindowQuery*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != q->pid || hwnd == q->except || (q->visibleOnly && !IsWindowVisible(hwnd))) return TRUE;
  // One 256-character buffer serves both class and title; a longer title is truncated and can then
  // never equal q->title.
  wchar_t text[256] = {};
  if (q->cls) {
    GetClassNameW(hwnd, text, 256);
    // The class is compared case-insensitively, the title below exactly.
    if (lstrcmpiW(text, q->cls) != 0) return TRUE;
  }
  if (!q->title.empty()) {
    GetWindowTextW(hwnd, text, 256);
    if (q->title != text) return TRUE;
  }
  q->found = hwnd;
  return FALSE;
}

// q is taken by value, so each call starts with found null; the enumeration reruns on every poll
// until a window matches, and null comes back on time-out.
HWND FindProcessWindow(WindowQuery q, DWORD timeoutMs) {
  WaitFor([&] {
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&q));
    return q.found != nullptr;
  }, timeoutMs);
  return q.found;
}

// Absolute coordinates are normalised to 0..65535 across the primary screen: on a 1920-pixel-wide
// screen x = 959 gives MulDiv(959, 65535, 1919) = 32750. The button flags ride on the same event
// as the move, so a press or release happens at the point just moved to.
void SendMouse(int screenX, int screenY, DWORD buttons) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(screenX, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screenY, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons;
  SendInput(1, &input, sizeof input);
  Sleep(60);  // let the target process take it
}

// SendMouse needs screen coordinates, so client points of the window are converted here.
POINT ToScreen(HWND window, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  return p;
}

}  // namespace

// visibleOnly is false, so hidden windows count; an empty title matches any title.
HWND WaitForWindow(DWORD pid, const wchar_t* cls, const std::string& title, DWORD timeoutMs) {
  return FindProcessWindow({pid, cls, Wide(title), false}, timeoutMs);
}

HWND WaitForVisibleClass(DWORD pid, const wchar_t* cls, DWORD timeoutMs, HWND except, const std::string& title) {
  return FindProcessWindow({pid, cls, Wide(title), true, except}, timeoutMs);
}

// Both tests are needed: GetForegroundWindow can already name the window before its own thread has
// processed the activation, which only hwndActive in that thread's GUI info shows.
bool IsForeground(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetForegroundWindow() == window && GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
         info.hwndActive == window;
}

namespace {

// Under Wine the activation also moves the X input focus, and the window's
// thread then takes X's key state when it next waits for messages: keys held
// down by SendInput meanwhile would be released. Two messages answered by that
// thread after the activation tell that it has waited again since.
bool AnsweredTwice(HWND window) {
  DWORD_PTR result;
  for (int i = 0; i < 2; ++i)
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) return false;
  return true;
}

// Focus within the control's thread is not enough: the control's top-level ancestor must also be
// the foreground window, or typed keys land elsewhere.
bool HasFocus(HWND control) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(control, nullptr), &info) && info.hwndFocus == control &&
         GetForegroundWindow() == GetAncestor(control, GA_ROOT);
}

}  // namespace

bool WaitForFocus(HWND control, DWORD timeoutMs) {
  // HasFocus is checked again after the two round trips, because the thread may have moved the
  // focus while it answered them.
  return WaitFor([&] { return HasFocus(control) && AnsweredTwice(control) && HasFocus(control); }, timeoutMs);
}

// A destroyed handle fails at once. Each poll either confirms (in front, settled, still in front)
// or asks again: it raises the window without activating it, requests the foreground, and reports
// false so WaitFor tries again 50 ms later.
bool BringToForeground(HWND window, DWORD timeoutMs) {
  return IsWindow(window) && WaitFor([&] {
    if (IsForeground(window)) return AnsweredTwice(window) && IsForeground(window);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetForegroundWindow(window);
    return false;
  }, timeoutMs);
}

std::string ForegroundReport() {
  // Walks the top-level Z order from the top through GW_HWNDNEXT and skips hidden windows.
  std::string report = "the foreground is " + DescribeWindow(GetForegroundWindow()) + "; the windows from the top:";
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) report += "\n  " + DescribeWindow(w);
  return report;
}

long CloseMainWindowAndWait(const Process& p, DWORD timeoutMs) {
  // Only the title is tested, with no class, and hidden windows are included, since the main
  // window may not be shown.
  WindowQuery q{p.pid, nullptr, L"Zunpa", false};
  WaitFor([&] {
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&q));
    // The poll also ends once the process has exited, so a program that quit on its own does not
    // cost the whole time-out.
    return q.found || WaitForSingleObject(p.process, 0) == WAIT_OBJECT_0;
  }, timeoutMs);
  if (q.found) PostMessageW(q.found, WM_CLOSE, 0, 0);
  // The time-out applies separately to finding the window and to the exit, so the call can take up
  // to twice timeoutMs.
  long code = WaitExit(p, timeoutMs);
  // After a time-out the process is terminated, but -1 is still returned, so callers see the
  // time-out rather than the forced exit code 1.
  if (code == -1) TerminateProcess(p.process, 1);
  return code;
}

void MoveMouseTo(int screenX, int screenY) { SendMouse(screenX, screenY, 0); }

bool XClickAt(int screenX, int screenY) {
  // Under Wine the Z: drive reaches the Unix file system; the program path is repeated as the
  // command line's first argument.
  std::wstring line = L"Z:\\usr\\bin\\xdotool mousemove " + std::to_wstring(screenX) + L" " +
                      std::to_wstring(screenY) + L" click 1";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(L"Z:\\usr\\bin\\xdotool", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    fprintf(stderr, "xdotool: CreateProcess failed (%lu)\n", GetLastError());
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);  // a Linux process: its handle tells nothing about its end
  // Success means only that the cursor reached the point within 5 seconds; the click itself is not
  // confirmed, just given 300 ms.
  bool arrived = WaitFor([&] {
    POINT p;
    return GetCursorPos(&p) && p.x == screenX && p.y == screenY;
  }, 5000);
  Sleep(300);  // the click on its way to the program
  return arrived;
}

void PointAt(HWND window, int x, int y) {
  POINT p = ToScreen(window, x, y);
  SendMouse(p.x - 2, p.y - 1, 0);  // arrive with a move, as a hand does
  SendMouse(p.x, p.y, 0);
}

// Arrives through PointAt first, then sends the button-down as a separate event at the same point.
void PressAt(HWND window, int x, int y) {
  PointAt(window, x, y);
  POINT p = ToScreen(window, x, y);
  SendMouse(p.x, p.y, MOUSEEVENTF_LEFTDOWN);
}

// Moves to the point before the button-up, so a drag ends where asked.
void ReleaseAt(HWND window, int x, int y) {
  POINT p = ToScreen(window, x, y);
  SendMouse(p.x, p.y, 0);
  SendMouse(p.x, p.y, MOUSEEVENTF_LEFTUP);
}

// Press and release at the same screen point, with no pause beyond SendMouse's own 60 ms per
// event.
void ClickAt(HWND window, int x, int y) {
  PressAt(window, x, y);
  POINT p = ToScreen(window, x, y);
  SendMouse(p.x, p.y, MOUSEEVENTF_LEFTUP);
}

void DoubleClickAt(HWND window, int x, int y) {
  ClickAt(window, x, y);  // the second click follows within the double-click time
  POINT p = ToScreen(window, x, y);
  SendMouse(p.x, p.y, MOUSEEVENTF_LEFTDOWN);
  SendMouse(p.x, p.y, MOUSEEVENTF_LEFTUP);
}

// The keys go down in one SendInput batch but come up one per call in reverse order: for
// {VK_CONTROL, 'Q'}, Q is released while Ctrl is still held.
void PressKeys(std::initializer_list<WORD> keys) {
  auto send = [](WORD key, DWORD flags) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = flags;
    SendInput(1, &in, sizeof in);
  };
  // The chord goes down in one call, its keys as close together as they can be.
  std::vector<INPUT> down(keys.size());
  size_t i = 0;
  for (WORD key : keys) {
    down[i].type = INPUT_KEYBOARD;
    // The zeroed INPUT leaves dwFlags 0, which makes each entry a key-down.
    down[i++].ki.wVk = key;
  }
  SendInput(static_cast<UINT>(down.size()), down.data(), sizeof(INPUT));
  Sleep(150);  // the receiver reads the held keys (GetAsyncKeyState) while it takes the last one
  // Iterating back from end with a pre-decrement reads each key once and stops after the first
  // key.
  for (auto it = keys.end(); it != keys.begin();) send(*--it, KEYEVENTF_KEYUP);
  Sleep(100);
}

// SendMessageTimeoutW keeps a hung window from blocking the call; on failure the zeroed buffer
// gives an empty string. Text longer than 512 characters is truncated.
std::string WindowText(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 3000, &length);
  return Narrow(text);
}

// A null handle gives a fixed text without any queries; otherwise the result reads like: class
// "text" pid N visible.
std::string DescribeWindow(HWND window) {
  if (!window) return "no window";
  wchar_t cls[256] = {};
  GetClassNameW(window, cls, 256);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return Narrow(cls) + " \"" + WindowText(window) + "\" pid " + std::to_string(pid) +
         (IsWindowVisible(window) ? " visible" : " hidden");
}

// The GBK text is widened first and then typed as Unicode.
void TypeText(const std::string& gbkText) { TypeUnicode(Wide(gbkText)); }

// Each UTF-16 unit goes out as a down/up pair that carries it as the scan code with
// KEYEVENTF_UNICODE, so no keyboard layout is involved; a surrogate pair becomes two such pairs.
void TypeUnicode(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = c;
      key.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof keys[0]);
    // The 20 ms between characters lets the receiver handle each one.
    Sleep(20);
  }
}

// Unlike PressKeys, every event is its own call followed by 40 ms, and Ctrl wraps the key: Ctrl
// down, vk down, vk up, Ctrl up.
void PressKey(WORD vk, bool ctrl) {
  auto send = [](WORD key, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
    Sleep(40);  // as a hand does: the program may read the key state while it handles the key
  };
  if (ctrl) send(VK_CONTROL, 0);
  send(vk, 0);
  send(vk, KEYEVENTF_KEYUP);
  if (ctrl) send(VK_CONTROL, KEYEVENTF_KEYUP);
}

RECT WindowRect(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

// Reads from the screen DC, i.e. what is shown on screen, not a window's own drawing.
COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF colour = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return colour;
}

// One BitBlt copies the rectangle into a 32-bit top-down DIB (the negative height), so index y*w +
// x is row y, column x. Each pixel's bytes are blue, green, red and unused, and RGB repacks them;
// a 10x2 rectangle gives 20 colours, first row first.
std::vector<COLORREF> ScreenPixels(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  std::vector<COLORREF> pixels;
  for (int i = 0; i < w * h; ++i) {
    const auto* p = static_cast<const unsigned char*>(bits) + i * 4;
    pixels.push_back(RGB(p[2], p[1], p[0]));
  }
  // The bitmap is deselected before it is deleted, since GDI does not free a bitmap while it is
  // selected into a DC.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// TTM_GETTEXTW writes through pointers that must be valid in the tooltip's process. One block
// allocated there holds the TOOLINFOW followed by a 256-character buffer that lpszText points
// into; the structure and a zeroed buffer are written in, the message is sent, and the text is
// read back. The result is empty when the process cannot be opened.
std::string TooltipText(HWND tooltip, HWND tool) {
  DWORD pid = 0;
  GetWindowThreadProcessId(tooltip, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return "";
  constexpr SIZE_T kChars = 256;
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof(TOOLINFOW) + kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  TOOLINFOW info = {};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = tool;
  // The tool is identified by its window handle in uId.
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = reinterpret_cast<wchar_t*>(remote + sizeof(TOOLINFOW));
  std::vector<wchar_t> text(kChars, L'\0');
  WriteProcessMemory(process, remote, &info, sizeof info, nullptr);
  WriteProcessMemory(process, remote + sizeof(TOOLINFOW), text.data(), kChars * sizeof(wchar_t), nullptr);
  SendMessageW(tooltip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(remote));
  ReadProcessMemory(process, remote + sizeof(TOOLINFOW), text.data(), kChars * sizeof(wchar_t), nullptr);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  // Forces a terminator in case the remote text filled the whole buffer.
  text.back() = L'\0';
  return Narrow(text.data());
}

namespace {

// Criteria for MatchBox; needsButton makes it require a Button child.
struct BoxQuery {
  std::wstring caption;
  HWND except;
  bool needsButton;
  HWND found = nullptr;
};

// Unlike MatchWindow, there is no process filter: a visible dialog-class window in any process
// with exactly this caption, compared case-sensitively, qualifies.
BOOL CALLBACK MatchBox(HWND hwnd, LPARAM param) {
  auto* q = reinterpret_cast<BoxQuery*>(param);
  wchar_t text[256] = {};
  GetClassNameW(hwnd, text, 256);
  if (hwnd == q->except || !IsWindowVisible(hwnd) || lstrcmpW(text, L"#32770") != 0) return TRUE;
  GetWindowTextW(hwnd, text, 256);
  // A dialog with the caption but no button is no message box (the program's bar is a "Zunpa" dialog too).
  if (q->caption != text || (q->needsButton && !FindWindowExW(hwnd, nullptr, L"Button", nullptr))) return TRUE;
  q->found = hwnd;
  return FALSE;
}

// Appends the text of every non-icon Static child, with no separator, in EnumChildWindows order;
// returning TRUE goes on through all descendants.
BOOL CALLBACK AppendStaticText(HWND child, LPARAM param) {
  wchar_t text[1024] = {};
  GetClassNameW(child, text, 1024);
  if (lstrcmpiW(text, L"Static") != 0 || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return TRUE;
  GetWindowTextW(child, text, 1024);
  *reinterpret_cast<std::wstring*>(param) += text;
  return TRUE;
}

struct ItemQuery {
  DWORD pid;
  int itemId;
  HWND found = nullptr;
};

// Takes the first visible top-level window of the process that has a direct child with the id.
BOOL CALLBACK MatchWindowWithItem(HWND hwnd, LPARAM param) {
  auto* q = reinterpret_cast<ItemQuery*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != q->pid || !IsWindowVisible(hwnd) || !GetDlgItem(hwnd, q->itemId)) return TRUE;
  q->found = hwnd;
  return FALSE;
}

}  // namespace

// One enumeration without waiting, so the result is null when nothing matches at this moment.
HWND VisibleWindowWithItem(DWORD pid, int itemId) {
  ItemQuery q{pid, itemId};
  EnumWindows(MatchWindowWithItem, reinterpret_cast<LPARAM>(&q));
  return q.found;
}

bool ConfirmCopySettings(DWORD pid, bool switchReminderOff, DWORD timeoutMs) {
  HWND panel = nullptr, check = nullptr, ok = nullptr;
  // The panel up with both controls showing and taking clicks.
  if (!WaitFor([&] {
        // The panel is found by the OK button's id, and both controls are read from it again on
        // every poll.
        panel = VisibleWindowWithItem(pid, 1021);
        check = panel ? GetDlgItem(panel, 1020) : nullptr;
        ok = panel ? GetDlgItem(panel, 1021) : nullptr;
        return check && ok && IsWindowVisible(check) && IsWindowEnabled(check) && IsWindowVisible(ok) &&
               IsWindowEnabled(ok);
      }, timeoutMs))
    return false;
  // Clicks the centre of the control's client area with real mouse input.
  auto click = [](HWND control) {
    RECT r;
    GetClientRect(control, &r);
    ClickAt(control, r.right / 2, r.bottom / 2);
  };
  if (switchReminderOff) {
    click(check);
    // Waits for the check box to report checked before pressing OK, so the setting is in place
    // when the panel closes.
    if (!WaitFor([&] { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000)) return false;
  }
  click(ok);
  // The panel counts as closed once it is destroyed or hidden.
  return WaitFor([&] { return !IsWindow(panel) || !IsWindowVisible(panel); }, 5000);
}

namespace {

// Shared search behind the message-box and dialog waits; null on time-out.
HWND WaitForCaptioned(const std::string& caption, DWORD timeoutMs, HWND except, bool needsButton) {
  BoxQuery q{Wide(caption), except, needsButton};
  WaitFor([&] {
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&q));
    return q.found != nullptr;
  }, timeoutMs);
  return q.found;
}

}  // namespace

HWND WaitForMessageBox(const std::string& caption, DWORD timeoutMs, HWND except) {
  HWND box = WaitForCaptioned(caption, timeoutMs, except, true);
  // Its text may still be on its way while it shows.
  if (box) WaitFor([&] { return !MessageBoxText(box).empty(); }, 2000);
  return box;
}

// needsButton is false, so a dialog without buttons, such as a progress window, also matches.
HWND WaitForDialog(const std::string& caption, DWORD timeoutMs) {
  return WaitForCaptioned(caption, timeoutMs, nullptr, false);
}

std::string MessageBoxText(HWND box) {
  std::wstring text;
  EnumChildWindows(box, AppendStaticText, reinterpret_cast<LPARAM>(&text));
  return Narrow(text);
}

// BM_CLICK makes the button act as if clicked, without mouse input and without needing the
// foreground.
bool PressMessageBoxButton(HWND box, int buttonId) {
  HWND button = GetDlgItem(box, buttonId);
  if (!button) return false;
  SendMessageW(button, BM_CLICK, 0, 0);
  return true;
}

// Copies the window's screen rectangle, or the whole primary screen, into a compatible bitmap,
// then wraps that bitmap in a GDI+ Bitmap to encode it as PNG. GDI+ is started and shut down on
// each call.
bool CapturePng(HWND window, const std::string& gbkPath) {
  RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (window) GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // The bitmap is deselected from the memory DC before GDI+ reads it.
  SelectObject(memory, old);
  ReleaseDC(nullptr, screen);
  DeleteDC(memory);
  ULONG_PTR token;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  bool ok;
  {
    // The GDI+ Bitmap lives in its own block so that it is destroyed before GdiplusShutdown.
    Gdiplus::Bitmap picture(bitmap, nullptr);
    CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    ok = picture.Save(Wide(gbkPath).c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  Gdiplus::GdiplusShutdown(token);
  DeleteObject(bitmap);
  return ok;
}

// Returns GetGuiResources' count when that is non-zero; otherwise it counts the table entries
// whose marker byte is non-zero, or returns -1 when the query fails or the table pointer is null.
int GdiObjectCount() {
  if (DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(count);
  // The handle table the process environment block points at: 24-byte entries whose
  // extended type (the byte at 14) is cleared when the object is deleted.
  struct BasicInformation {
    LONG_PTR exitStatus;
    const BYTE* peb;
    ULONG_PTR rest[4];
  } basic = {};
  using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  // Information class 0 fills the layout mirrored by BasicInformation, whose second field is the
  // process environment block's address; any non-zero status counts as failure.
  if (!query || query(GetCurrentProcess(), 0, &basic, sizeof basic, nullptr) != 0 || !basic.peb) return -1;
  // The offset to the table pointer depends on the build's pointer size.
  const BYTE* table = *reinterpret_cast<BYTE* const*>(basic.peb + (sizeof(void*) == 8 ? 0xF8 : 0x94));
  if (!table) return -1;
  int count = 0;
  for (int i = 0; i < 0x10000; ++i)
    if (table[i * 24 + 14] != 0) ++count;
  return count;
}

}  // namespace wintest
