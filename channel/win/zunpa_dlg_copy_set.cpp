// The copy settings dialog: frame (skin, placement, links) and panel (check
// box, OK).
#include "channel/win/zunpa_dlg_copy_set.h"

#include "app/globals.h"
#include "app/win/config.h"
#include "common/log.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "res/resource.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

// --- the frame ---

CzunpaDlgCopySet::CzunpaDlgCopySet(CWnd* owner)
    : CSkinFrame(IDD_COPYSET, FrameKind::Copy, owner), m_dlgHotKey(this) {
  m_bDragAnywhere = false;
}

void CzunpaDlgCopySet::ReadSkin() {
  if (!ReadCopySetSkin(SkinReader(), g_strSkinFolder, m_nChannel, m_skin)) return;  // the previous look stays
  ReleasePictures();
  SetPicture(kCopyPicBg, LoadScaledImage(m_skin.bg));
  m_pieces = CopySetPieces(m_skin);
  // The links (picture chat only) show the hand; they have no pointed-at look.
  m_areas.clear();
  if (m_nChannel == 0)
    for (const SkinRect& link : {m_skin.hkhelp, m_skin.hkdef}) {
      HotArea area;
      area.id = static_cast<int>(m_areas.size()) + 1;
      area.rect = link;
      area.cursor = AreaCursor::Hand;
      m_areas.push_back(area);
    }
}

void CzunpaDlgCopySet::Place() {
  ReadSkin();
  SkinRect owner{m_rcOwner.left, m_rcOwner.top, m_rcOwner.right, m_rcOwner.bottom};
  SkinRect place = DialogPlace(m_skin.dialog, owner);
  m_rcOwner = {place.left, place.top, place.right, place.bottom};
  // Shown and painted before its panel: the panel has to come above it.
  SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
  Repaint();
  if (!m_panel.m_hWnd) m_panel.Create(IDD_COPYSET_FUNC, this);
  else m_panel.SetFocus();
  m_panel.ShowWindow(SW_SHOW);
  m_panel.SendMessage(WM_ZUNPA_RESKIN);
}

BOOL CzunpaDlgCopySet::OnInitDialog() {
  SetWindowText("复制设置");  // the taskbar's and the tests' name of the window (it has no caption)
  Place();
  return TRUE;
}

void CzunpaDlgCopySet::OnLink(POINT point) {
  switch (CopySetLinkAt(m_skin, m_nChannel, point.x, point.y)) {
    case kCopyLinkHelp:
      OpenUrlInIE(g_strUrlHelp);
      break;
    case kCopyLinkHotkeys: {
      HWND main = AfxGetMainWndHandle();
      if (main) ::SendMessageW(main, WM_ZUNPA_CLOSE_HOTKEY_DLG, 0, 0);
      m_bCopyMode = false;
      m_panel.m_bEnabled = false;
      m_dlgHotKey.DoModal();
      m_panel.m_bEnabled = true;
      m_bCopyMode = true;
      if (main) ::SendMessageW(main, WM_ZUNPA_HOTKEYS_OFF, 0, 0);
      break;
    }
    default:
      break;
  }
}

void CzunpaDlgCopySet::EndHotkeySettings() {
  if (m_dlgHotKey.m_hWnd && m_dlgHotKey.IsWindowVisible()) m_dlgHotKey.EndDialog(0);
}

bool CzunpaDlgCopySet::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(m_hWnd, &paint);
      EndPaint(m_hWnd, &paint);
      Repaint();
      return true;
    }
    case WM_MOVE: {
      e.result = Default(e);
      RECT r = GetWindowRect();
      if (m_panel.m_hWnd)
        m_panel.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return true;
    }
    case WM_CLOSE:
      if (!m_bCopyMode) {
        EndHotkeySettings();  // the copy settings stay
        return true;
      }
      if (m_panel.m_hWnd) m_panel.SendMessage(WM_CLOSE);
      e.result = Default(e);  // the dialog ends
      return true;
    case WM_LBUTTONDOWN:
      OnLink(e.Point());
      return false;
    case WM_ZUNPA_RESKIN: Place(); e.result = 0; return true;
    case WM_SYSCOMMAND:  // Alt+F4 (sent, not posted) as the system menu's Close
      if ((e.wParam & 0xFFF0) != SC_CLOSE) return false;
      OnSysClose();
      return true;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      OnProgramWindowActivate(*this, e, true);
      return true;
    default:
      return CSkinFrame::OnMessage(e);
  }
}

void CzunpaDlgCopySet::OnSysClose() {
  if (m_bCopyMode) PostMessage(WM_CLOSE);
  else EndHotkeySettings();
}

BOOL CzunpaDlgCopySet::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE) return OnSysClose(), TRUE;
  return CSkinFrame::PreTranslateMessage(msg);
}

// --- the panel ---

CzunpaDlgCopySetFunc::CzunpaDlgCopySetFunc() : CSkinPanel(IDD_COPYSET_FUNC) {
  m_bHitThrough = true;
  ReadCopySetPanelSkin(SkinReader(), g_strSkinFolder, m_skin);
}

CzunpaDlgCopySetFunc::~CzunpaDlgCopySetFunc() {
  if (m_hButton) DeleteObject(m_hButton);
  if (m_hKeyBrush) DeleteObject(m_hKeyBrush);
}

HWND CzunpaDlgCopySetFunc::Check() const { return ::GetDlgItem(m_hWnd, IDC_COPY_CHECK); }

BOOL CzunpaDlgCopySetFunc::OnInitDialog() {
  m_btnOk.SubclassDlgItem(IDC_COPY_OK, this);
  ReskinOrClose();
  return TRUE;
}

void CzunpaDlgCopySetFunc::ReadSkin() {
  ReadCopySetPanelSkin(SkinReader(), g_strSkinFolder, m_skin);
  LoadImgFromFile(m_skin.btnqd, m_hButton);
  if (m_hKeyBrush) DeleteObject(m_hKeyBrush);
  m_hKeyBrush = CreateSolidBrush(m_skin.transkey);
}

void CzunpaDlgCopySetFunc::Layout() {
  MakeColorKeyed(m_hWnd, m_skin.transkey);
  if (HWND frame = Frame()) {
    RECT r;
    ::GetWindowRect(frame, &r);
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::SendMessageW(Check(), BM_SETCHECK, m_nRemind ? BST_UNCHECKED : BST_CHECKED, 0);
  const SkinRect& c = m_skin.check;
  ::SetWindowPos(Check(), nullptr, c.left, c.top, c.Width(), c.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  m_btnOk.SetSkin(m_hButton, m_skin.button);
  Invalidate(TRUE);
}

void CzunpaDlgCopySetFunc::ReskinOrClose() {
  try {
    ReadSkin();
    Layout();
  } catch (...) {
    MessageBoxGbk(m_hWnd, "换肤出现异常，窗口需要关闭!", "Zunpa", MB_ICONERROR);
    WriteLog("换肤出现异常");
    SendMessage(WM_CLOSE);
  }
}

void CzunpaDlgCopySetFunc::OnOk() {
  m_nRemind = ::SendMessageW(Check(), BM_GETCHECK, 0, 0) == BST_CHECKED ? 0 : 1;
  if (HWND frame = Frame()) ::SendMessageW(frame, WM_CLOSE, 0, 0);
  CSkinPanel::OnOK();
}

bool CzunpaDlgCopySetFunc::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The panel and the check box's surroundings are see-through: the
      // check box's label is part of the frame's picture.
      if (reinterpret_cast<HWND>(e.lParam) != m_hWnd && reinterpret_cast<HWND>(e.lParam) != Check()) return false;
      SetBkMode(reinterpret_cast<HDC>(e.wParam), TRANSPARENT);
      e.result = reinterpret_cast<LRESULT>(m_hKeyBrush);
      return true;
    case WM_COMMAND:
      if (LOWORD(e.wParam) != IDC_COPY_OK) return CSkinPanel::OnMessage(e);
      OnOk();
      return true;
    case WM_ZUNPA_RESKIN:
      ReskinOrClose();
      e.result = 0;
      return true;
    case WM_SYSCOMMAND:  // Alt+F4 in the panel closes the dialog, not the panel alone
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

BOOL CzunpaDlgCopySetFunc::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_LBUTTONDOWN:
      if (msg->hwnd != Check() && msg->hwnd != m_btnOk.m_hWnd) break;
      if (!m_bEnabled) return TRUE;
      if (msg->hwnd == m_btnOk.m_hWnd) {
        OnOk();
      } else {
        LRESULT checked = ::SendMessageW(Check(), BM_GETCHECK, 0, 0);
        ::SendMessageW(Check(), BM_SETCHECK, checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      }
      return TRUE;
    case WM_SYSCOMMAND:
      if ((msg->wParam & 0xFFF0) != SC_CLOSE) break;
      if (HWND frame = Frame()) ::SendMessageW(frame, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_KEYDOWN:
      if (msg->wParam == VK_RETURN) return OnOk(), TRUE;
      if (msg->wParam == VK_ESCAPE) return TRUE;
      break;
    default:
      break;
  }
  return CSkinPanel::PreTranslateMessage(msg);
}
