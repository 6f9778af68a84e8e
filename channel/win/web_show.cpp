/*
 * Paints result pages into a child window whose class is registered once per process. The window
 * procedure routes messages to the CWeb_show whose pointer travels through CreateWindowExW.
 * Navigate and ShowPageText load the painter, then Shown restarts the frame timer and repaints,
 * and each timer tick advances the painter's frame and schedules the next one. WaitBrowserIdle
 * pumps the thread's messages while polling the view, and TranslatePageViewMessage maps raw
 * messages to panel commands for the dialog's filter.
 */
#include "channel/win/web_show.h"

namespace {

constexpr wchar_t kClassName[] = L"ZunpaPageView";
constexpr UINT_PTR kFrameTimer = 1;

}  // namespace

CWeb_show::~CWeb_show() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool CWeb_show::Create(HWND parent, const RECT& rect, UINT id) {
  // The static registers the class on the first Create only; a failed registration stays zero and
  // makes every later Create return false.
  static const ATOM registered = [] {
    WNDCLASSW c = {};
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = WindowProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    c.lpszClassName = kClassName;
    return RegisterClassW(&c);
  }();
  if (!registered) return false;
  hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), this);
  return hwnd_ != nullptr;
}

void CWeb_show::Navigate(const std::string& url) {
  std::string path = url.compare(0, 8, "file:///") == 0 ? url.substr(8) : url;
  painter_.Load(path);
  Shown();
}

void CWeb_show::ShowPageText(const std::string& page) {
  painter_.LoadText(page);
  Shown();
}

void CWeb_show::Shown() {
  if (!hwnd_) return;
  ScheduleFrame();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CWeb_show::ScheduleFrame() {
  // The pending timer is dropped first, so a new page never keeps the old page's pace; a zero
  // delay sets no timer at all.
  KillTimer(hwnd_, kFrameTimer);
  if (unsigned delay = painter_.FrameDelayMs()) SetTimer(hwnd_, kFrameTimer, delay, nullptr);
}

LRESULT CALLBACK CWeb_show::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object is bound on WM_NCCREATE; messages before it, or after WM_NCDESTROY unbinds it, go
  // to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CWeb_show*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<CWeb_show*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Clearing hwnd_ here keeps the destructor from destroying a window that is already gone and
  // makes later Shown calls do nothing.
  if (message == WM_NCDESTROY && self) {
    KillTimer(hwnd, kFrameTimer);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self = nullptr;
  }
  return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CWeb_show::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT client;
      GetClientRect(hwnd_, &client);
      painter_.Paint(dc, client);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(hwnd_, &client);
      painter_.Paint(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_TIMER:
      if (wParam != kFrameTimer) break;
      painter_.NextFrame();
      ScheduleFrame();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      SetFocus(hwnd_);
      return 0;
    case WM_CONTEXTMENU: return 0;  // no menu of its own: the panel has the picture menu
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_SIZE: InvalidateRect(hwnd_, nullptr, FALSE); break;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

int WaitBrowserIdle(const CWeb_show& view) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    long state = view.GetReadyState();
    if (state == 4 && !view.GetBusy()) return 4;
    // With this view the first check already returns 4; otherwise the last state read is returned
    // once more than 5000 ms have passed.
    if (GetTickCount64() - start > 5000) return static_cast<int>(state);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

PageViewAction TranslatePageViewMessage(UINT message, WPARAM wParam, UINT swallowed, bool ctrlHeld) {
  // The swallowed message is tested first, so with WM_RBUTTONDOWN swallowed a right click is
  // dropped instead of posted as WM_USER + 6.
  if (swallowed != 0 && message == swallowed) return {PageViewAction::Swallow};
  if (message == WM_RBUTTONDOWN) return {PageViewAction::PostToPanel, WM_USER + 6};
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) return {PageViewAction::CloseFrame};
  if (message != WM_KEYDOWN) return {PageViewAction::PassOn};
  if (ctrlHeld && wParam == 'C') return {PageViewAction::PostToPanel, WM_USER + 7};
  if (ctrlHeld && wParam == 'S') return {PageViewAction::PostToPanel, WM_USER + 8};
  if (ctrlHeld && wParam == 'E') return {PageViewAction::PostToPanel, WM_USER + 9};
  return {PageViewAction::Swallow};  // Enter, Esc and every other key
}
