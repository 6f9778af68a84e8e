// The channel frame: skin, docking, dragging and the message table.
#include "channel/win/zunpa_dlg_chnnl.h"

#include "app/globals.h"
#include "common/log.h"
#include "common/syserror.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "res/resource.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

CzunpaDlgChnnl::CzunpaDlgChnnl() : CSkinFrame(IDD_ZUNPA_DLG_CHNNL, FrameKind::Channel) { m_pCarriedPanel = &m_dlgFunc; }

void CzunpaDlgChnnl::ReadSkin() {
  ReleasePictures();
  ReadChannelFrameSkin(SkinReader(), g_strSkinFolder, m_nChannel, m_skin);
  if (m_skin.width == 0) {
    m_areas.clear();
    return;
  }
  SetPicture(kChnPicBg, LoadScaledImage(m_skin.bg));
  SetPicture(kChnPicTitle, LoadScaledImage(m_skin.title));
  SetPicture(kChnPicClose, LoadScaledImage(m_skin.buttonmini));
  m_areas = ChannelFrameHotAreas(m_skin);
}

void CzunpaDlgChnnl::LayoutAndPaint() {
  m_pieces = ChannelFramePieces(m_skin);
  Repaint();
}

// --- the message table ---

bool CzunpaDlgChnnl::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CREATE:
      e.result = Default(e);
      ReadSkin();
      CreateTooltip();
      CreatePanel();
      return true;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(m_hWnd, &paint);
      EndPaint(m_hWnd, &paint);
      LayoutAndPaint();
      return true;
    }
    case WM_MOVE: e.result = Default(e); OnMove(); return true;
    case WM_LBUTTONDOWN: OnLButtonDown(e.Point()); return false;
    case WM_MOUSEMOVE: OnMouseMove(e); return CSkinFrame::OnMessage(e);  // then the close button's look
    case WM_CLOSE: OnClose(e); return true;
    case WM_SYSCOMMAND:  // Alt+F4 (sent: no filter sees it) waits for the dialog over the panel
      if ((e.wParam & 0xFFF0) != SC_CLOSE) return false;
      if (m_bInputReady) CloseAndTellMainWindow();
      return true;
    case WM_SHOWWINDOW:
      e.result = Default(e);
      if (e.wParam) OnShow();
      return true;
    case WM_WINDOWPOSCHANGED:
      if (reinterpret_cast<WINDOWPOS*>(e.lParam)->flags & SWP_SHOWWINDOW) ShowPanel();
      return CSkinFrame::OnMessage(e);  // the panel kept above the frame
    case WM_LBUTTONUP:
      m_drag.End();
      return false;
    case WM_ZUNPA_RESKIN: OnReskin(); e.result = 0; return true;
    case WM_ZUNPA_SELECT_TEXT:
      if (m_pPanel && m_pPanel->m_hWnd) m_pPanel->SendMessage(e.message, e.wParam, e.lParam);
      e.result = 0;
      return true;
    case WM_ZUNPA_INPUT_READY:  // frozen while a dialog runs over the panel: no close, drag or key commands
      m_bInputReady = e.wParam != 0;
      e.result = 0;
      return true;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      OnProgramWindowActivate(*this, e, true);
      return true;
    default:
      return CSkinFrame::OnMessage(e);
  }
}

BOOL CzunpaDlgChnnl::PreTranslateMessage(MSG* msg) {
  try {
    switch (msg->message) {
      case WM_KEYDOWN:
        if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return TRUE;  // neither closes the frame
        if (m_bInputReady && GetAsyncKeyState(VK_CONTROL) < 0 && m_pPanel && m_pPanel->m_hWnd) {
          UINT command = msg->wParam == 'C' ? WM_USER + 7 : msg->wParam == 'S' ? WM_USER + 8
                       : msg->wParam == 'E' ? WM_USER + 9 : 0;
          if (command) {
            ::SetFocus(m_pPanel->m_hWnd);
            m_pPanel->PostMessage(command);
            return TRUE;
          }
        }
        break;
      case WM_SYSCOMMAND:
        if ((msg->wParam & 0xFFF0) != SC_CLOSE) break;
        if (m_bInputReady) CloseAndTellMainWindow();
        return TRUE;
      default:
        break;
    }
    return CSkinFrame::PreTranslateMessage(msg);
  } catch (...) {
    WriteLog(Fmt("PreTranslateMessage zunpaChn %s", LastErrorText().c_str()));
    return FALSE;
  }
}

BOOL CzunpaDlgChnnl::OnInitDialog() {
  m_drag.Attach(m_hWnd);
  if (g_bSilent) {  // no taskbar button
    LONG ex = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, (ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  }
  return FALSE;  // made hidden: taking the focus now would activate it
}

// --- docking and dragging ---

void CzunpaDlgChnnl::OnMove() {
  RECT r = GetWindowRect();
  if (m_pPanel && m_pPanel->m_hWnd)
    ::SetWindowPos(m_pPanel->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  HWND main = AfxGetMainWndHandle();
  if (!IsWindowVisible() || !main) return;
  int x, y;
  MainWindowPlaceForFrame({r.left, r.top, r.right, r.bottom}, m_nOffX, m_nOffY, x, y);
  ::SetWindowPos(main, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CzunpaDlgChnnl::OnShow() {
  m_bShown = true;
  HWND main = AfxGetMainWndHandle();
  RECT bar = {};
  if (main) ::GetWindowRect(main, &bar);
  SkinRect place = ChannelFramePlace(m_skin, {bar.left, bar.top, bar.right, bar.bottom}, m_nOffX, m_nOffY);
  SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  CreatePanel();  // shown with the frame (ShowPanel)
}

// The panel is shown once the frame is visible and painted: under Wine the
// frame's first painting maps its window on the screen, and a panel shown
// before that would stay under it.
void CzunpaDlgChnnl::ShowPanel() {
  LayoutAndPaint();
  m_dlgFunc.ShowWindow(SW_SHOW);
}

// Hands the channel to the panel; creates the panel's window when it has none,
// otherwise gives it the focus.
void CzunpaDlgChnnl::CreatePanel() {
  m_dlgFunc.m_nKind = m_nChannel;
  if (!m_dlgFunc.m_hWnd) m_dlgFunc.Create(0, this);
  else m_dlgFunc.SetFocus();
}

void CzunpaDlgChnnl::OnMouseMove(WndEvent& e) {
  if (!m_drag.Dragging()) return;
  POINT screen = e.Point();
  ClientToScreen(m_hWnd, &screen);
  m_drag.Move(screen);
}

void CzunpaDlgChnnl::OnLButtonDown(POINT client) {
  if (!m_bInputReady) return;
  if (HoverArea() == kChnAreaClose) {
    CloseAndTellMainWindow();
    return;
  }
  if (m_dlgFunc.m_bHotkey) return;  // no dragging while a hotkey request runs
  RECT drag = GetWindowRect();
  if (HWND main = AfxGetMainWndHandle()) {
    RECT bar;
    ::GetWindowRect(main, &bar);
    UnionRect(&drag, &drag, &bar);
  }
  POINT screen = client;
  ClientToScreen(m_hWnd, &screen);
  m_drag.Begin(drag, screen);
}

void CzunpaDlgChnnl::CloseAndTellMainWindow() {
  SendMessage(WM_CLOSE);
  if (HWND main = AfxGetMainWndHandle()) ::SendMessageW(main, WM_ZUNPA_MODE, 0, 0);
}

void CzunpaDlgChnnl::OnClose(WndEvent& e) {
  m_bShown = false;
  if (m_drag.Dragging()) m_drag.End();
  if (m_pPanel && m_pPanel->m_hWnd) m_pPanel->SendMessage(WM_CLOSE);
  // Cancelled and hidden now (the dialog manager would only post the
  // cancel): the next channel is shown after this one is gone, and the
  // activation does not move away from it later. The window stays for the
  // next showing.
  EndDialog(IDCANCEL);
  e.result = 0;
}

void CzunpaDlgChnnl::OnReskin() {
  ClearHover();
  ReadSkin();
  SetWindowPos(nullptr, 0, 0, m_skin.width, m_skin.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayoutAndPaint();
  if (m_pPanel && m_pPanel->m_hWnd) m_pPanel->SendMessage(WM_ZUNPA_RESKIN);
}
