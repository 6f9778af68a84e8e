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
    : CPanelDialogFrame(IDD_COPYSET, FrameKind::Copy, owner, m_panel, IDD_COPYSET_FUNC), m_dlgHotKey(this) {}

// The returned dialog rectangle places the frame; when the section cannot be read, the pictures,
// pieces and hot areas from the previous call stay in place.
SkinRect CzunpaDlgCopySet::ReadSkin() {
  // Without the section the previous look stays.
  if (!ReadCopySetSkin(SkinReader(), g_strSkinFolder, m_nChannel, m_skin)) return m_skin.dialog;
  ReleasePictures();
  SetPicture(kCopyPicBg, LoadScaledImage(m_skin.bg));
  m_pieces = CopySetPieces(m_skin);
  // The links (picture chat only) show the hand; they have no pointed-at look.
  m_areas.clear();
  // Only the picture chat channel gets hot areas; ids count from 1 in push order, so the help link
  // is 1 and the hotkey link is 2.
  if (m_nChannel == 0)
    for (const SkinRect& link : {m_skin.hkhelp, m_skin.hkdef}) {
      HotArea area;
      area.id = static_cast<int>(m_areas.size()) + 1;
      area.rect = link;
      area.cursor = AreaCursor::Hand;
      m_areas.push_back(area);
    }
  return m_skin.dialog;
}

BOOL CzunpaDlgCopySet::OnInitDialog() {
  SetWindowText("复制设置");  // the taskbar's and the tests' name of the window (it has no caption)
  Place();
  return TRUE;
}

void CzunpaDlgCopySet::OnLink(POINT point) {
  // CopySetLinkAt finds the link under the click from the skin and channel; a click on no link
  // does nothing, and OnMessage still reports WM_LBUTTONDOWN as unhandled.
  switch (CopySetLinkAt(m_skin, m_nChannel, point.x, point.y)) {
    case kCopyLinkHelp:
      OpenUrlInIE(g_strUrlHelp);
      break;
    case kCopyLinkHotkeys: {
      // Tells the main window to close its own hotkey dialog first, then runs the settings
      // modally.
      HWND main = AfxGetMainWndHandle();
      if (main) ::SendMessageW(main, WM_ZUNPA_CLOSE_HOTKEY_DLG, 0, 0);
      // While DoModal runs, the cleared m_bCopyMode makes WM_CLOSE and the system Close end only
      // the hotkey dialog, and the cleared m_bEnabled makes the panel ignore OK and check box
      // clicks; both are set again once it returns.
      m_bCopyMode = false;
      m_panel.m_bEnabled = false;
      m_dlgHotKey.DoModal();
      m_panel.m_bEnabled = true;
      m_bCopyMode = true;
      if (m_panel.m_hWnd) ::SetActiveWindow(m_panel.m_hWnd);  // back to the dialog (not the panel under it)
      if (main) ::SendMessageW(main, WM_ZUNPA_HOTKEYS_OFF, 0, 0);
      break;
    }
    default:
      break;
  }
}

void CzunpaDlgCopySet::EndHotkeySettings() {
  // Does nothing when the hotkey dialog has no window or is hidden.
  if (m_dlgHotKey.m_hWnd && m_dlgHotKey.IsWindowVisible()) m_dlgHotKey.EndDialog(0);
}

bool CzunpaDlgCopySet::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CLOSE:
      // During the hotkey settings a close request only ends them and is reported as handled, so
      // the copy settings frame stays open.
      if (!m_bCopyMode) {
        EndHotkeySettings();  // the copy settings stay
        return true;
      }
      return CPanelDialogFrame::OnMessage(e);  // the dialog ends
    case WM_LBUTTONDOWN:
      OnLink(e.Point());
      return false;
    case WM_SYSCOMMAND:  // Alt+F4 (sent, not posted) as the system menu's Close
      // The low four bits of the system command are masked off before comparing with SC_CLOSE.
      if ((e.wParam & 0xFFF0) != SC_CLOSE) return false;
      OnSysClose();
      return true;
    default:
      return CPanelDialogFrame::OnMessage(e);
  }
}

void CzunpaDlgCopySet::OnSysClose() {
  // Posting lets the close run after the current message finishes.
  if (m_bCopyMode) PostMessage(WM_CLOSE);
  else EndHotkeySettings();
}

BOOL CzunpaDlgCopySet::PreTranslateMessage(MSG* msg) {
  // Enter and Escape are swallowed here, before the base class's dialog handling sees them.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE) return OnSysClose(), TRUE;
  return CPanelDialogFrame::PreTranslateMessage(msg);
}

// --- the panel ---

CzunpaDlgCopySetFunc::CzunpaDlgCopySetFunc() : CPanelDialogPanel(IDD_COPYSET_FUNC) {
  // The skin is read once when the panel is constructed and again in ReadSkin when the window is
  // set up or reskinned.
  ReadCopySetPanelSkin(SkinReader(), g_strSkinFolder, m_skin);
}

CzunpaDlgCopySetFunc::~CzunpaDlgCopySetFunc() {
  // Frees the OK button's bitmap that ReadSkin loaded.
  if (m_hButton) DeleteObject(m_hButton);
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
  SetKeyColour(m_skin.transkey);
}

void CzunpaDlgCopySetFunc::Layout() {
  CoverFrame(KeyColour());
  ::SendMessageW(Check(), BM_SETCHECK, m_nRemind ? BST_UNCHECKED : BST_CHECKED, 0);
  const SkinRect& c = m_skin.check;
  ::SetWindowPos(Check(), nullptr, c.left, c.top, c.Width(), c.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  m_btnOk.SetSkin(m_hButton, m_skin.button);
  Invalidate(TRUE);
}

void CzunpaDlgCopySetFunc::ReskinOrClose() {
  // Any exception while reading the skin or laying out is logged, reported in a message box, and
  // closes the panel.
  try {
    ReadSkin();
    Layout();
  } catch (...) {
    WriteLog("换肤出现异常");
    MessageBoxGbk(m_hWnd, "换肤出现异常，窗口需要关闭!", "Zunpa", MB_ICONERROR);
    SendMessage(WM_CLOSE);
  }
}

void CzunpaDlgCopySetFunc::OnOk() {
  // A checked box stores 0, so no reminder shows next time; unchecked stores 1.
  m_nRemind = ::SendMessageW(Check(), BM_GETCHECK, 0, 0) == BST_CHECKED ? 0 : 1;
  // The frame is closed before the panel itself ends.
  if (HWND frame = Frame()) ::SendMessageW(frame, WM_CLOSE, 0, 0);
  CPanelDialogPanel::OnOK();
}

bool CzunpaDlgCopySetFunc::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The check box's surroundings are see-through: its label is part of
      // the frame's picture.
      if (reinterpret_cast<HWND>(e.lParam) != Check()) return false;
      SetBkMode(reinterpret_cast<HDC>(e.wParam), TRANSPARENT);
      e.result = reinterpret_cast<LRESULT>(m_hKeyBrush);
      return true;
    case WM_COMMAND:
      if (LOWORD(e.wParam) != IDC_COPY_OK) return CPanelDialogPanel::OnMessage(e);
      // While disabled the click is dropped but still reported as handled.
      if (m_bEnabled && HIWORD(e.wParam) == BN_CLICKED) OnOk();  // not while the hotkey settings run
      return true;
    case WM_ZUNPA_RESKIN:
      ReskinOrClose();
      e.result = 0;
      return true;
    default:
      return CPanelDialogPanel::OnMessage(e);
  }
}

BOOL CzunpaDlgCopySetFunc::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_LBUTTONDOWN:
      // A click on any other window falls through to the base class.
      if (msg->hwnd != Check() && msg->hwnd != m_btnOk.m_hWnd) break;
      if (!m_bEnabled) return TRUE;
      if (msg->hwnd == m_btnOk.m_hWnd) {
        OnOk();
      } else {
        // The click never reaches the check box, so its state is toggled here by hand.
        LRESULT checked = ::SendMessageW(Check(), BM_GETCHECK, 0, 0);
        ::SendMessageW(Check(), BM_SETCHECK, checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      }
      return TRUE;
    case WM_SYSCOMMAND:
      if ((msg->wParam & 0xFFF0) != SC_CLOSE) break;
      if (HWND frame = Frame()) ::SendMessageW(frame, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_KEYDOWN:
      // Enter acts as OK and Escape is swallowed; other keys fall through.
      if (msg->wParam == VK_RETURN) return OnOk(), TRUE;
      if (msg->wParam == VK_ESCAPE) return TRUE;
      break;
    default:
      break;
  }
  return CPanelDialogPanel::PreTranslateMessage(msg);
}
