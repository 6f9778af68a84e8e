// The skin selection panel: the confirm button and applying the chosen skin.
#include "app/globals.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "mainwnd/win/zunpa_dlg_exskin.h"
#include "res/resource.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

namespace {
constexpr int kConfirmButton = 1027;

// Maps the profile style text to a list index: empty or NORMAL gives 0, OWNDRAW gives 1, and any
// other text keeps `unchanged`.
int StyleOf(const std::string& text, int unchanged) {
  if (text.empty() || text == "NORMAL") return 0;
  if (text == "OWNDRAW") return 1;
  return unchanged;
}
}  // namespace

CzunpaDlgExskinFunc::CzunpaDlgExskinFunc(CzunpaDlgExskin* frame) : CSkinPanel(IDD_EXSKIN_FUNC), m_pFrame(frame) {
  ReadExskinPanelSkin(SkinReader(), g_strSkinFolder, m_skin);
  ReadPanelProfile();
}

CzunpaDlgExskinFunc::~CzunpaDlgExskinFunc() {
  if (m_hButton) DeleteObject(m_hButton);
  if (m_hKeyBrush) DeleteObject(m_hKeyBrush);
}

void CzunpaDlgExskinFunc::ReadPanelProfile() {
  m_strSelectedFolder = AfxGetApp()->GetProfileString("skin", "path");
  // The active style is what the profile stores, and the selected folder starts again from the
  // profile path.
  m_nActiveStyle = StyleOf(AfxGetApp()->GetProfileString("skin", "style"), m_nActiveStyle);
}

void CzunpaDlgExskinFunc::ReadSkin() {
  ReadExskinPanelSkin(SkinReader(), g_strSkinFolder, m_skin);
  LoadImgFromFile(m_skin.btnqd, m_hButton);
  // The old brush is freed before a new one is made from the key color, so each reskin still
  // leaves a single brush.
  if (m_hKeyBrush) DeleteObject(m_hKeyBrush);
  m_hKeyBrush = CreateSolidBrush(m_skin.key);
}

void CzunpaDlgExskinFunc::Layout() {
  // LayOverFrame gets the key color, and the panel then takes the frame's exact window rectangle.
  LayOverFrame(m_skin.key);
  RECT frame = m_pFrame->GetWindowRect();
  SetWindowPos(nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  m_btnOk.SetSkin(m_hButton, m_skin.bnqd);
  Invalidate();
}

BOOL CzunpaDlgExskinFunc::OnInitDialog() {
  m_btnOk.SubclassDlgItem(kConfirmButton, this);
  ReadSkin();
  Layout();
  return FALSE;  // made hidden: taking the focus now would activate it
}

bool CzunpaDlgExskinFunc::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CTLCOLORDLG:
      // Only the panel's own dialog background gets the key brush; for any other window the
      // message is left unhandled.
      if (reinterpret_cast<HWND>(e.lParam) != m_hWnd) return false;
      e.result = reinterpret_cast<LRESULT>(m_hKeyBrush);
      return true;
    case WM_COMMAND:
      if (LOWORD(e.wParam) != kConfirmButton) return CSkinPanel::OnMessage(e);
      ApplySkin();
      return true;
    case WM_ZUNPA_RESKIN:
      ReadSkin();
      Layout();
      e.result = 0;
      return true;
    default:
      return CSkinPanel::OnMessage(e);
  }
}

BOOL CzunpaDlgExskinFunc::PreTranslateMessage(MSG* msg) {
  // Return applies the chosen skin just as the confirm button does, and Escape is swallowed.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    ApplySkin();
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE) {
    PostMessage(WM_CLOSE);
    CloseAndReopenChannel();
    return TRUE;
  }
  return CSkinPanel::PreTranslateMessage(msg);
}

void CzunpaDlgExskinFunc::CloseAndReopenChannel() {
  if (HWND main = AfxGetMainWndHandle()) {
    ::SendMessageW(main, WM_ZUNPA_MODE, static_cast<WPARAM>(-1), 0);
    ::SendMessageW(main, WM_ZUNPA_REOPEN, 1, 0);
  }
}

void CzunpaDlgExskinFunc::ApplySkin() {
  CWinApp* app = AfxGetApp();
  // The chosen style is written and made global at once, even when nothing else changed.
  app->WriteProfileString("skin", "style", m_nSelectedStyle == 0 ? "NORMAL" : "OWNDRAW");
  g_bOwnDraw = m_nSelectedStyle == 1;
  HWND main = AfxGetMainWndHandle();
  // The layout is reloaded and the main window reskinned only when the folder or the style differs
  // from the active ones.
  if (m_strSelectedFolder != g_strSkinFolder || m_nActiveStyle != m_nSelectedStyle) {
    g_strSkinFolder = m_strSelectedFolder;
    app->WriteProfileString("skin", "path", g_strSkinFolder.c_str());
    if (!LoadSkinLayout(g_strSkinFolder)) return;  // the program is closing
    if (main) ::SendMessageW(main, WM_ZUNPA_RESKIN, 0, 0);
  }
  CloseAndReopenChannel();
  // Rereading the profile makes the style just written the active one, so confirming the same
  // choice again skips the reload.
  ReadPanelProfile();
  g_bOwnDraw = m_nActiveStyle == 1;
  g_strSkinFolder = m_strSelectedFolder;
  m_pFrame->SendMessage(WM_CLOSE);
}
