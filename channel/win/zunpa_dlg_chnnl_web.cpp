/*
 * Hosts the page view as a child window of the channel panel and routes the view's input.
 * OnInitDialog adds WS_CHILD and creates the view over the client area, WM_SIZE keeps it covering
 * that area, and WM_CLOSE only ends the dialog. PreTranslateMessage lets TranslatePageViewMessage
 * pick an action from the message, m_nSwallow and the Ctrl key: swallow it, focus the panel and
 * post it a command, close the panel's frame, or pass it on.
 */
#include "channel/win/zunpa_dlg_chnnl_web.h"

#include "mainwnd/win/zunpa_dlg.h"
#include "res/resource.h"
#include "win/afx.h"

CzunpaDlgChnnlWeb::CzunpaDlgChnnlWeb() : CDialog(IDD_ZUNPA_DLG_CHNNL_WEB) {}

BOOL CzunpaDlgChnnlWeb::OnInitDialog() {
  SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) | WS_CHILD);
  m_web.Create(m_hWnd, GetClientRect(), IDC_PAGE_VIEW);
  return TRUE;
}

bool CzunpaDlgChnnlWeb::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_SIZE:  // the view covers the whole client area
      if (HWND view = m_web.GetSafeHwnd())
        ::SetWindowPos(view, nullptr, 0, 0, LOWORD(e.lParam), HIWORD(e.lParam), SWP_NOZORDER | SWP_NOACTIVATE);
      return false;
    case WM_CLOSE:
      EndDialog(IDCANCEL);  // hidden now
      return true;
    default:
      return CDialog::OnMessage(e);
  }
}

BOOL CzunpaDlgChnnlWeb::PreTranslateMessage(MSG* msg) {
  PageViewAction action =
      TranslatePageViewMessage(msg->message, msg->wParam, m_nSwallow, GetAsyncKeyState(VK_CONTROL) < 0);
  switch (action.kind) {
    case PageViewAction::Swallow:
      return TRUE;
    case PageViewAction::PostToPanel:
      ::SetFocus(Panel());
      ::PostMessageW(Panel(), action.message, 0, 0);
      return TRUE;
    case PageViewAction::CloseFrame:
      if (HWND frame = ::GetParent(Panel())) ::SendMessageW(frame, WM_CLOSE, 0, 0);
      // The frame is closed either way; the main window is told through WM_ZUNPA_MODE only when
      // m_bNotify is set and a main window exists.
      if (HWND main = AfxGetMainWndHandle(); main && m_bNotify) ::SendMessageW(main, WM_ZUNPA_MODE, 0, 0);
      return TRUE;
    case PageViewAction::PassOn:
    default:
      return CDialog::PreTranslateMessage(msg);
  }
}
