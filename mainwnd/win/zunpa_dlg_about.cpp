/*
 * Builds and paints the About box that the main window shows modeless. ShowAbout makes the dialog
 * once and then only reshows it. OnInitDialog sets the icons, the version text and the link text,
 * then moves each control to fixed coordinates. WM_CREATE makes the window topmost at a fixed
 * size, and WM_ERASEBKGND paints the logo over the default background. The logo bitmap is loaded
 * on the first erase. A click on the link opens the product address, and the pointer over the link
 * gets a hand cursor.
 */
#include "mainwnd/win/zunpa_dlg_about.h"

#include "app/globals.h"
#include "app/win/config.h"
#include "res/resource.h"
#include "skin/win/skin_paint.h"
#include "win/afx.h"

namespace {
constexpr int kWidth = 380, kHeight = 220;
constexpr RECT kLogo = {0, 0, 380, 66};
constexpr RECT kOk = {310, 150, 370, 175};
constexpr RECT kLine = {10, 140, 370, 142};
constexpr COLORREF kLinkBlue = 0xFF0000;
}  // namespace

CzunpaDlgAbout::CzunpaDlgAbout() : CDialog(IDD_ABOUT) {}

CzunpaDlgAbout::~CzunpaDlgAbout() {
  // PaintLogo loads the logo bitmap, and this object owns it; it is freed only here.
  if (m_hLogo) DeleteObject(m_hLogo);
}

void CzunpaDlgAbout::ShowAbout(CWnd* owner) {
  if (!m_hWnd) Create(IDD_ABOUT, owner);
  ShowWindow(SW_SHOW);
  SetFocus();
}

void CzunpaDlgAbout::DoDataExchange() { m_link.SubclassDlgItem(IDC_ABOUT_LINK, this); }

// Moves a control and keeps its current size: the client rectangle starts at zero, so its right
// and bottom are the width and height.
void CzunpaDlgAbout::Place(int id, int x, int y) {
  HWND control = GetDlgItem(m_hWnd, id);
  RECT client;
  ::GetClientRect(control, &client);
  ::SetWindowPos(control, nullptr, x, y, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CzunpaDlgAbout::OnInitDialog() {
  DoDataExchange();
  HICON icon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_TRAY));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SetDlgItemTextW(m_hWnd, IDC_ABOUT_VERSION, Wide("Zunpa " + g_strVersion).c_str());
  Place(IDC_ABOUT_VERSION, 10, 70);
  Place(IDC_ABOUT_NOTICE, 10, 90);
  m_link.SetWindowText(g_strUrlProduct);
  Place(IDC_ABOUT_LINK, 10, 110);
  m_link.m_crText = m_link.m_crTextHover = kLinkBlue;
  ::SetWindowPos(GetDlgItem(m_hWnd, IDC_ABOUT_LINE), nullptr, kLine.left, kLine.top, kLine.right - kLine.left,
                 kLine.bottom - kLine.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(GetDlgItem(m_hWnd, IDOK), nullptr, kOk.left, kOk.top, kOk.right - kOk.left, kOk.bottom - kOk.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CzunpaDlgAbout::PaintLogo(HDC dc) {
  if (!m_hLogo) LoadGifLogo(m_hLogo);  // on the first showing
  // If loading failed, the erase leaves only the default background.
  if (!m_hLogo) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, m_hLogo);
  BitBlt(dc, kLogo.left, kLogo.top, kLogo.right - kLogo.left, kLogo.bottom - kLogo.top, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

bool CzunpaDlgAbout::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CREATE:
      // The default handler runs first so the window exists before it is made topmost; SWP_NOMOVE
      // keeps the template's position and only sets the size.
      e.result = Default(e);
      SetWindowPos(HWND_TOPMOST, 0, 0, kWidth, kHeight, SWP_NOMOVE);
      return true;
    case WM_ERASEBKGND:
      Default(e);
      PaintLogo(reinterpret_cast<HDC>(e.wParam));
      // A nonzero result tells Windows the background is already erased.
      e.result = 1;
      return true;
    case WM_COMMAND:
      if (LOWORD(e.wParam) != IDC_ABOUT_LINK) return CDialog::OnMessage(e);
      OpenUrlInIE(g_strUrlProduct);
      return true;
    default:
      return CDialog::OnMessage(e);
  }
}

BOOL CzunpaDlgAbout::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE && msg->hwnd == m_link.m_hWnd) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}
