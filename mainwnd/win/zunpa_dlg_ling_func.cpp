// The ring-song panel: the site in the system's WebBrowser control, or where
// the system has no browser engine, a message and a button that opens the
// site in the default browser, drawn in the skin's colours.
#include <algorithm>

#include "app/globals.h"
#include "app/win/config.h"
#include "common/log.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "mainwnd/win/zunpa_dlg_ling.h"
#include "res/resource.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

namespace {
// These are the control ids of the page without a browser; WM_COMMAND recognises the button by
// kButtonId.
constexpr int kMessageId = 1023, kButtonId = 1024;
// This is the size of one button state; the button picture holds four of them side by side, 840 by
// 34 pixels.
constexpr int kButtonWidth = 210, kButtonHeight = 34;
const char kMessage[] = "此电脑上没有可用的网页浏览组件，铃歌网站无法在这里显示。";
// This text is drawn into each state of the button picture rather than by the button itself.
const char kButtonText[] = "用默认浏览器打开铃歌网站";

// Turns a COLORREF into an opaque GDI+ colour; the byte macros are needed because a COLORREF keeps
// red in its low byte.
Gdiplus::Color Colour(COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

// The panel starts on the site's first page.
CzunpaDlgLingFunc::CzunpaDlgLingFunc(CzunpaDlgLing* frame)
    : CDialog(IDD_LING_FUNC), m_strAddress(g_strUrlRingSong), m_pFrame(frame) {}

CzunpaDlgLingFunc::~CzunpaDlgLingFunc() {
  // The web host is destroyed first; the bitmap and font handles are null when the page without a
  // browser was never made.
  m_web.Destroy();
  if (m_hButton) DeleteObject(m_hButton);
  if (m_hFont) DeleteObject(m_hFont);
}

BOOL CzunpaDlgLingFunc::OnInitDialog() {
  RECT client = GetClientRect();
  // The browser is used only when an engine exists and the control could be made; otherwise the
  // page without a browser is built.
  if (CWebHost::EngineAvailable() && m_web.Create(m_hWnd, client)) {
    // A request for a new window opens in this same control and becomes the current address.
    m_web.m_onNewWindow = [this](const std::string& address) { Navigate(m_strAddress = address); };
    // A page that asks to close its window gets a yes/no box; yes goes back to the first page, and
    // no leaves the page as it is.
    m_web.m_onWindowClosing = [this] {
      if (MessageBoxGbk(m_hWnd, "您确定要关闭当前网页吗？", "Zunpa", MB_YESNO | MB_ICONQUESTION) == IDYES) GoHome();
    };
    Navigate("about:blank");
    Navigate(m_strAddress);
  } else {
    WriteLog("铃歌窗口：没有可用的网页浏览组件，改用默认浏览器打开");
    CreateFallback();
  }
  return FALSE;  // made hidden: taking the focus now would activate it
}

void CzunpaDlgLingFunc::Navigate(const std::string& address) {
  // Without a browser this does nothing, so GoHome only resets m_strAddress.
  if (m_web.Created()) m_web.Navigate(address);
}

void CzunpaDlgLingFunc::GoHome() {
  m_strAddress = g_strUrlRingSong;
  Navigate(m_strAddress);
}

// --- the page without a browser ---

void CzunpaDlgLingFunc::CreateFallback() {
  // The negative height asks for a character height of 14 pixels. The font must exist before
  // Reskin, because the button picture's text uses it.
  m_hFont = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                        Wide("宋体").c_str());
  // Both controls start at 10 by 10 until LayoutFallback gives them their places; the button is
  // owner-drawn from the picture that MakeButtonPicture makes.
  HWND message = CreateWindowExW(0, L"STATIC", Wide(kMessage).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 10,
                                 10, m_hWnd, reinterpret_cast<HMENU>(kMessageId), AfxGetInstanceHandle(), nullptr);
  HWND button = CreateWindowExW(0, L"BUTTON", Wide(kButtonText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                                0, 0, 10, 10, m_hWnd, reinterpret_cast<HMENU>(kButtonId), AfxGetInstanceHandle(), nullptr);
  SendMessageW(message, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  m_message.SubclassWindow(message);
  m_button.SubclassWindow(button);
  Reskin();
}

void CzunpaDlgLingFunc::Reskin() {
  // Only the page without a browser has a message control, so with a browser this does nothing.
  if (!m_message.m_hWnd) return;
  const RingSkin& skin = m_pFrame->Skin();
  // The panel's ground is the centre of the frame's border picture.
  m_background.reset();
  // The border picture is loaded, its centre source rectangle is copied out (at least 1 by 1
  // pixel) and the full picture is freed. When the picture fails to load, m_background stays empty
  // and the ground is white.
  if (Gdiplus::Bitmap* bg = skin.bg.empty() ? nullptr : LoadScaledImage(skin.bg)) {
    const SkinRect& s = skin.src[kCenter];
    m_background.reset(bg->Clone(s.left, s.top, std::max(1, s.Width()), std::max(1, s.Height()), PixelFormat32bppARGB));
    delete bg;
  }
  CzunpaMenu colours;
  colours.ReadColours();
  m_crText = colours.m_crText;
  m_message.m_crText = m_message.m_crTextHover = colours.m_crText;
  // The button picture is made after m_background because its corners use the background's middle
  // pixel.
  MakeButtonPicture();
  LayoutFallback();
  Invalidate();
}

// The button's four states (hover, normal, unable, press) side by side, in the skin's menu colours.
void CzunpaDlgLingFunc::MakeButtonPicture() {
  CzunpaMenu colours;
  colours.ReadColours();
  struct State {
    COLORREF fill, text;
  } states[4] = {{colours.m_crHover, colours.m_crTextHover},
                 {colours.m_crBorder, 0xFFFFFF},
                 {0xC8C8C8, 0x808080},
                 {colours.m_crTextHover, 0xFFFFFF}};
  // The picture has no alpha, so the ground is painted under the rounded corners.
  Gdiplus::Bitmap picture(kButtonWidth * 4, kButtonHeight, PixelFormat24bppRGB);
  {
    Gdiplus::Graphics g(&picture);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Under the rounded corners: the panel's ground, sampled from its middle.
    Gdiplus::Color ground(255, 255, 255, 255);
    // The ground is white when there is no background.
    if (m_background) m_background->GetPixel(m_background->GetWidth() / 2, m_background->GetHeight() / 2, &ground);
    Gdiplus::SolidBrush groundBrush(ground);
    g.FillRectangle(&groundBrush, 0, 0, kButtonWidth * 4, kButtonHeight);
    for (int i = 0; i < 4; ++i) {
      // Each state is inset by one pixel, giving 208 by 32 with corners of diameter 16, so state 2
      // (unable) starts at x = 421.
      float x = static_cast<float>(i * kButtonWidth) + 1, y = 1, w = kButtonWidth - 2, h = kButtonHeight - 2, d = 16;
      Gdiplus::GraphicsPath path;
      path.AddArc(x, y, d, d, 180.0f, 90.0f);
      path.AddArc(x + w - d, y, d, d, 270.0f, 90.0f);
      path.AddArc(x + w - d, y + h - d, d, d, 0.0f, 90.0f);
      path.AddArc(x, y + h - d, d, d, 90.0f, 90.0f);
      path.CloseFigure();
      Gdiplus::SolidBrush fill(Colour(states[i].fill));
      g.FillPath(&fill, &path);
      Gdiplus::Pen border(Colour(colours.m_crBorder), 1);
      g.DrawPath(&border, &path);
    }
  }
  if (m_hButton) DeleteObject(m_hButton);
  m_hButton = nullptr;
  // A failed conversion leaves m_hButton null, and the picture then gets no text.
  picture.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &m_hButton);
  if (!m_hButton) return;
  // The text with the panel's GDI font, whose face name goes through the system's substitutes.
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(memory, m_hButton);
  HGDIOBJ oldFont = SelectObject(memory, m_hFont);
  SetBkMode(memory, TRANSPARENT);
  std::wstring text = Wide(kButtonText);
  for (int i = 0; i < 4; ++i) {
    // Each state's text is centred in its own 210-pixel cell, in that state's text colour.
    RECT r = {i * kButtonWidth, 0, (i + 1) * kButtonWidth, kButtonHeight};
    SetTextColor(memory, states[i].text);
    DrawTextW(memory, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // The old objects are selected back in before the DC is deleted, so the bitmap and the font
  // outlive it.
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteDC(memory);
}

void CzunpaDlgLingFunc::LayoutFallback() {
  if (!m_message.m_hWnd) return;
  RECT r = GetClientRect();
  int w = r.right - r.left, h = r.bottom - r.top;
  // For a 600 by 400 client, messageTop is 140, the message is 560 by 40 at (20, 140) and the
  // button sits at (195, 190); messageTop is never negative.
  int messageTop = std::max(0, h / 2 - 60);
  m_message.SetWindowPos(nullptr, 20, messageTop, std::max(10, w - 40), 40, SWP_NOZORDER | SWP_NOACTIVATE);
  SkinButton place;
  for (int i = 0; i < 4; ++i) {
    // The source cells follow the same order as the states in MakeButtonPicture.
    SkinRect state{(i)*kButtonWidth, 0, (i + 1) * kButtonWidth, kButtonHeight};
    (i == 0 ? place.hover : i == 1 ? place.normal : i == 2 ? place.unable : place.press) = state;
  }
  int left = (w - kButtonWidth) / 2, top = messageTop + 50;
  place.dst = {left, top, left + kButtonWidth, top + kButtonHeight};
  m_button.SetSkin(m_hButton, place);
}

void CzunpaDlgLingFunc::PaintBackground(HDC dc) {
  RECT r = GetClientRect();
  Gdiplus::Graphics g(dc);
  if (m_background) {
    // Nearest-neighbour scaling keeps the stretched skin pixels hard-edged.
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(m_background.get(), Gdiplus::Rect(0, 0, r.right, r.bottom), 0, 0, m_background->GetWidth(),
                m_background->GetHeight(), Gdiplus::UnitPixel);
  } else {
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    g.FillRectangle(&white, 0, 0, r.right, r.bottom);
  }
}

// --- the message table ---

bool CzunpaDlgLingFunc::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_ERASEBKGND:
      // With a browser, the control covers the client area and nothing is erased here.
      if (m_web.Created()) return false;
      PaintBackground(reinterpret_cast<HDC>(e.wParam));
      // A nonzero result tells Windows that the background is erased.
      e.result = 1;
      return true;
    case WM_CTLCOLORDLG:
      if (reinterpret_cast<HWND>(e.lParam) != m_hWnd) return false;
      // The dialog itself gets a null brush so that its default background does not paint over the
      // ground drawn by PaintBackground.
      e.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return true;
    case WM_MOVE:
    case WM_SIZE:
      e.result = Default(e);
      // The browser follows the client area, and the page without one lays itself out again.
      if (m_web.Created()) m_web.Move(GetClientRect());
      else LayoutFallback();
      Invalidate();
      return true;
    case WM_COMMAND:
      if (LOWORD(e.wParam) != kButtonId) return CDialog::OnMessage(e);
      // The button opens g_strUrlRingSong through OpenUrlInIE, whatever page the panel was on.
      OpenUrlInIE(g_strUrlRingSong);
      return true;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      OnProgramWindowActivate(*this, e, true);
      return true;
    default:
      return CDialog::OnMessage(e);
  }
}

BOOL CzunpaDlgLingFunc::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_KEYDOWN:
      if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return TRUE;
      // A negative GetAsyncKeyState means Control is down at that moment, so Ctrl with an arrow
      // key is swallowed.
      if (GetAsyncKeyState(VK_CONTROL) < 0 &&
          (msg->wParam == VK_UP || msg->wParam == VK_DOWN || msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT))
        return TRUE;
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return TRUE;  // the page shows no context menu
    case WM_SYSCOMMAND:
      if ((msg->wParam & 0xFFF0) != SC_CLOSE) break;
      // Closing from the panel closes the frame and tells the main window, without the frame's
      // input-ready check.
      if (m_pFrame->m_hWnd) m_pFrame->PostMessage(WM_CLOSE);
      if (HWND main = AfxGetMainWndHandle()) ::SendMessageW(main, WM_ZUNPA_MODE, 0, 0);
      return TRUE;
    default:
      break;
  }
  return CDialog::PreTranslateMessage(msg);
}
