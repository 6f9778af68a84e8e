// The ring-song frame: skin, placement (normal and fullscreen), the mouse
// and the message table.
#include "mainwnd/win/zunpa_dlg_ling.h"

#include "app/globals.h"
#include "common/log.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "res/resource.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

// The frame starts in normal state; m_panel is only constructed here, and its window is made on
// WM_CREATE or on the first showing.
CzunpaDlgLing::CzunpaDlgLing() : CSkinFrame(IDD_LING, FrameKind::Ring), m_panel(this) {}

void CzunpaDlgLing::ReadSkin() {
  RingSkin skin = m_skin;
  // Reading into a copy means m_skin changes only when ReadRingSkin succeeds.
  if (!ReadRingSkin(SkinReader(), g_strSkinFolder, skin)) return;  // the previous look stays
  m_skin = skin;
  // The old pictures go before the new ones are set, so a part whose file name is empty is left
  // with no picture.
  ReleasePictures();
  if (!m_skin.bg.empty()) SetPicture(kRingPicBg, LoadScaledImage(m_skin.bg));
  if (!m_skin.btn.empty()) SetPicture(kRingPicBtn, LoadScaledImage(m_skin.btn));
  if (!m_skin.title.empty()) SetPicture(kRingPicTitle, LoadScaledImage(m_skin.title));
}

void CzunpaDlgLing::LayoutPieces() {
  // Pieces and hot areas both depend on m_skin, m_bFullscreen and m_full, so this runs after any
  // of them changes and before painting.
  m_pieces = RingPieces(m_skin, m_bFullscreen, m_full);
  m_areas = RingHotAreas(m_skin, m_bFullscreen, m_full);
}

// --- placement ---

void CzunpaDlgLing::Centre() {
  int x, y;
  // RingCentre fills x and y from the program's work area and the skin size; the window also takes
  // the skin's size, which undoes a fullscreen size.
  RingCentre(ProgramWorkArea(), m_skin.width, m_skin.height, x, y);
  SetWindowPos(nullptr, x, y, m_skin.width, m_skin.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CzunpaDlgLing::ApplyState() {
  if (!m_bFullscreen) {
    Centre();
  } else {
    // The fullscreen places are worked out again from the current work area each time, so
    // WM_DISPLAYCHANGE refits them by calling ApplyState.
    m_full = RingFullscreenPlaces(m_skin, ProgramWorkArea());
    const SkinRect& w = m_full.work;
    SetWindowPos(nullptr, w.left, w.top, w.Width(), w.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The order matters: the panel is placed from the frame's new rectangle and m_full, and the
  // pieces from the new state.
  PlacePanel();
  LayoutPieces();
  Repaint();
}

// The panel lies over the centre of the border, or in fullscreen below the top bar.
void CzunpaDlgLing::PlacePanel() {
  // There is nothing to place before the panel's window exists.
  if (!m_panel.m_hWnd) return;
  if (m_bFullscreen) {
    const SkinRect& p = m_full.panel;
    m_panel.SetWindowPos(nullptr, p.left, p.top, p.Width(), p.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // In normal state the panel's place is the frame's window corner plus the skin's centre
  // destination. A frame at (100, 200) with a centre at (8, 30) puts the panel at (108, 230),
  // which is why WM_MOVE places it again.
  RECT r = GetWindowRect();
  const SkinRect& c = m_skin.dst[kCenter];
  m_panel.SetWindowPos(nullptr, r.left + c.left, r.top + c.top, c.Width(), c.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- the message table ---

bool CzunpaDlgLing::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CREATE:  // the skin is read when the window is made
      // Default creation comes first; a result of -1 means the window could not be made, and that
      // result is kept.
      e.result = Default(e);
      if (e.result == -1) return true;
      ReadSkin();
      CreateTooltip();
      // The panel is made only once; a later creation of the frame only gives it the focus.
      if (!m_panel.m_hWnd) m_panel.Create(IDD_LING_FUNC, this);
      else m_panel.SetFocus();
      e.result = 0;
      return true;
    case WM_SHOWWINDOW: OnShow(e); return true;
    case WM_ZUNPA_RESKIN: OnReskin(); e.result = 0; return true;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint only validate the update region so that WM_PAINT stops coming; the
      // frame itself is drawn by Repaint.
      BeginPaint(m_hWnd, &paint);
      EndPaint(m_hWnd, &paint);
      LayoutPieces();
      Repaint();
      return true;
    }
    case WM_MOVE: e.result = Default(e); PlacePanel(); return true;
    // Returning false reports the click as not handled after OnLButtonDown has seen it.
    case WM_LBUTTONDOWN: OnLButtonDown(e.Point()); return false;
    case WM_LBUTTONUP: m_drag.End(); return false;
    case WM_MOUSEMOVE:
      // Mouse moves are swallowed until WM_ZUNPA_INPUT_READY arrives with a nonzero wParam, and
      // WM_CLOSE is ignored until then too.
      if (!m_bInputReady) return true;
      OnMouseMove(e);
      return CSkinFrame::OnMessage(e);
    case WM_DISPLAYCHANGE: e.result = Default(e); ApplyState(); e.result = 0; return true;
    case WM_CLOSE:
      if (!m_bInputReady) return true;
      // The panel is closed first and a running drag is ended, so no drag carries over into the
      // next showing.
      if (m_panel.m_hWnd) m_panel.SendMessage(WM_CLOSE);
      if (m_drag.Dragging()) m_drag.End();
      e.result = Default(e);  // hidden; the window stays for the next showing
      return true;
    case WM_ZUNPA_INPUT_READY: m_bInputReady = e.wParam != 0; return true;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      OnProgramWindowActivate(*this, e, true);
      return true;
    default:
      return CSkinFrame::OnMessage(e);
  }
}

BOOL CzunpaDlgLing::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_LBUTTONDBLCLK:
      // Only a double click on the frame itself toggles the state, not one inside the panel, and
      // the message still goes on to the base class.
      if (msg->hwnd == m_hWnd && m_bInputReady) {
        m_bFullscreen = !m_bFullscreen;
        ApplyState();
      }
      break;
    case WM_KEYDOWN:
      // Enter and Escape are swallowed so that the dialog's default key handling cannot end it.
      if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return TRUE;
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of an SC_ value, hence the mask.
      if ((msg->wParam & 0xFFF0) != SC_CLOSE) break;
      PostMessage(WM_CLOSE);
      // The close always happens, but the main window hears of it only once input is ready.
      if (m_bInputReady)
        if (HWND main = AfxGetMainWndHandle()) ::SendMessageW(main, WM_ZUNPA_MODE, 0, 0);
      return TRUE;
    default:
      break;
  }
  return CSkinFrame::PreTranslateMessage(msg);
}

BOOL CzunpaDlgLing::OnInitDialog() {
  SetWindowText("铃歌");  // the taskbar's name of the window (it has no caption)
  Centre();
  m_drag.Attach(m_hWnd);
  if (g_bSilent) {
    // In silent mode the frame becomes a tool window, which gets no taskbar button.
    LONG ex = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, (ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  }
  return FALSE;  // made hidden: taking the focus now would activate it
}

void CzunpaDlgLing::OnShow(WndEvent& e) {
  // The frame is centred before the default showing so that it appears in place; when hiding,
  // nothing follows the default handling.
  if (e.wParam && !m_bFullscreen) Centre();
  e.result = Default(e);
  if (!e.wParam) return;
  if (!m_panel.m_hWnd) m_panel.Create(IDD_LING_FUNC, this);
  else m_panel.SetFocus();
  PlacePanel();
  m_panel.ShowWindow(SW_SHOW);
}

// --- the mouse ---

void CzunpaDlgLing::OnMouseMove(WndEvent& e) {
  if (!m_drag.Dragging()) return;
  POINT screen = e.Point();
  // The drag works in screen coordinates, while the message's point is in client coordinates.
  ClientToScreen(m_hWnd, &screen);
  m_drag.Move(screen);
}

void CzunpaDlgLing::OnLButtonDown(POINT client) {
  if (!m_bInputReady) return;
  // The part under the click itself: after a change of state the pointer may
  // not have moved since, and the pointed-at part is the old state's.
  const HotArea* hit = HitTest(m_areas, client.x, client.y, HoverArea());
  switch (hit ? hit->id : kRingAreaNone) {
    case kRingAreaFullscreen:
      m_bFullscreen = !m_bFullscreen;
      ApplyState();
      break;
    case kRingAreaMini:
      HideAndTellMainWindow();
      break;
    case kRingAreaClose:
      // Fullscreen is left here without ApplyState, so the next OnShow centres the frame at the
      // skin's size.
      m_bFullscreen = false;
      LayoutPieces();
      HideAndTellMainWindow();
      // The panel goes back to the site's first page for the next showing.
      m_panel.GoHome();
      break;
    default:
      // A click on any other spot starts a drag, but only in normal state, only while the frame is
      // visible and only when no drag is running.
      if (!m_bFullscreen && IsWindowVisible() && !m_drag.Dragging()) {
        POINT screen = client;
        ClientToScreen(m_hWnd, &screen);
        m_drag.Begin(GetWindowRect(), screen);
      }
      break;
  }
}

void CzunpaDlgLing::HideAndTellMainWindow() {
  // WM_CLOSE is sent, not posted, so the frame and panel are hidden before the main window gets
  // WM_ZUNPA_MODE.
  SendMessage(WM_CLOSE);
  if (HWND main = AfxGetMainWndHandle()) ::SendMessageW(main, WM_ZUNPA_MODE, 0, 0);
}

void CzunpaDlgLing::OnReskin() {
  // Hover is cleared first because the old hot areas no longer match the new skin.
  ClearHover();
  ReadSkin();
  if (!m_bFullscreen) {
    // In normal state the frame takes the new skin's size and is centred; in fullscreen it keeps
    // its place and its m_full.
    SetWindowPos(nullptr, 0, 0, m_skin.width, m_skin.height, SWP_NOZORDER | SWP_NOACTIVATE);
    Centre();
  }
  PlacePanel();
  LayoutPieces();
  Repaint();
  // The panel is reskinned last because it reads Skin() from this frame.
  m_panel.Reskin();
}
