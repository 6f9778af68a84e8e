/*
 * Lays out the small dialogs that sit over a channel panel. PlaceInputBox gives an edit box its
 * owner, colours and place. The panel answers the dialog-colour message for itself with its
 * key-colour brush, and it turns Alt+F4 into a close of the frame. The frame places itself from
 * its skin relative to m_rcOwner, then creates or shows its panel and keeps it over its own window
 * rectangle. Closing the frame closes the panel first.
 */
#include "channel/win/panel_dialog.h"

#include "channel/dialog_layout.h"
#include "mainwnd/win/zunpa_dlg.h"

void PlaceInputBox(CzunpaEdit& box, CWnd* owner, const SkinRect& place) {
  box.m_pOwner = owner;
  box.m_crText = 0x767677;
  box.m_crTextHover = 0xFF0000;
  box.m_crBack = box.m_crBack2 = 0xFFFFFF;
  box.SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // The text is centred last, once the box has its place and size.
  box.CenterVertically();
}

// --- the panel ---

CPanelDialogPanel::CPanelDialogPanel(UINT templateId) : CSkinPanel(templateId) { m_bHitThrough = true; }

// The brush exists only after SetKeyColour, so a panel never given a key colour has nothing to
// delete.
CPanelDialogPanel::~CPanelDialogPanel() {
  if (m_hKeyBrush) DeleteObject(m_hKeyBrush);
}

void CPanelDialogPanel::SetKeyColour(COLORREF key) {
  m_crKey = key;
  // Each call replaces the brush, so the panel holds only one at a time.
  if (m_hKeyBrush) DeleteObject(m_hKeyBrush);
  m_hKeyBrush = CreateSolidBrush(key);
}

bool CPanelDialogPanel::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CTLCOLORDLG:
      // Only the panel's own background gets the key brush; the colour message for any other
      // window goes on unhandled.
      if (reinterpret_cast<HWND>(e.lParam) != m_hWnd) return false;
      e.result = reinterpret_cast<LRESULT>(m_hKeyBrush);
      return true;
    case WM_SYSCOMMAND:  // Alt+F4 in the panel closes the dialog, not the panel alone
      // The system uses the low four bits of a WM_SYSCOMMAND wParam, so the command is compared
      // only after they are masked off.
      if ((e.wParam & 0xFFF0) != SC_CLOSE) return CSkinPanel::OnMessage(e);
      if (HWND frame = Frame()) ::SendMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      OnProgramWindowActivate(*this, e, true);
      return true;
    default:
      return CSkinPanel::OnMessage(e);
  }
}

// --- the frame ---

CPanelDialogFrame::CPanelDialogFrame(UINT templateId, FrameKind kind, CWnd* owner, CSkinPanel& panel,
                                     UINT panelTemplate)
    : CSkinFrame(templateId, kind, owner), m_panelWnd(panel), m_nPanelTemplate(panelTemplate) {
  m_bDragAnywhere = false;
  m_pCarriedPanel = &m_panelWnd;
}

void CPanelDialogFrame::Place() {
  ClearHover();
  SkinRect dialog = ReadSkin();
  // DialogPlace starts from the channel panel's rectangle, and m_rcOwner is then overwritten with
  // the dialog's own place. A later Place, such as on WM_ZUNPA_RESKIN, therefore starts from the
  // dialog's place.
  SkinRect place = DialogPlace(dialog, {m_rcOwner.left, m_rcOwner.top, m_rcOwner.right, m_rcOwner.bottom});
  m_rcOwner = {place.left, place.top, place.right, place.bottom};
  // Shown and painted before its panel: the panel has to come above it.
  SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
  Repaint();
  // The panel is created only on the first Place; later calls give the existing panel the focus.
  // Either way it is shown and sent WM_ZUNPA_RESKIN so that it lays itself out.
  if (!m_panelWnd.m_hWnd) m_panelWnd.Create(m_nPanelTemplate, this);
  else m_panelWnd.SetFocus();
  m_panelWnd.ShowWindow(SW_SHOW);
  m_panelWnd.SendMessage(WM_ZUNPA_RESKIN);
}

bool CPanelDialogFrame::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // An empty BeginPaint/EndPaint pair validates the update region, so WM_PAINT stops arriving;
      // the drawing itself is done by Repaint.
      BeginPaint(m_hWnd, &paint);
      EndPaint(m_hWnd, &paint);
      Repaint();
      return true;
    }
    case WM_MOVE: {
      // The default handling runs first, so the panel is moved to the frame's window rectangle as
      // it is after the move.
      e.result = Default(e);
      RECT r = GetWindowRect();
      if (m_panelWnd.m_hWnd)
        m_panelWnd.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                SWP_NOZORDER | SWP_NOACTIVATE);
      return true;
    }
    case WM_CLOSE:
      if (m_panelWnd.m_hWnd) m_panelWnd.SendMessage(WM_CLOSE);
      e.result = Default(e);  // the dialog ends
      return true;
    case WM_ZUNPA_RESKIN: Place(); e.result = 0; return true;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      // The activation goes on to the panel (its keys: Enter is its OK): under
      // Wine the active frame would come above its panel on the screen.
      OnProgramWindowActivate(*this, e, m_panelWnd.m_hWnd == nullptr);
      // LOWORD zero is WA_INACTIVE, so the panel is made active only when the frame is being
      // activated and the panel is visible.
      if (e.message == WM_ACTIVATE && LOWORD(e.wParam) != 0 && m_panelWnd.IsWindowVisible())
        ::SetActiveWindow(m_panelWnd.m_hWnd);
      return true;
    default:
      return CSkinFrame::OnMessage(e);
  }
}
