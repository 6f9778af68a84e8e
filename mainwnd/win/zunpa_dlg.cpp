// The main window: skin, look, mouse, docking and the message table.
#include "mainwnd/win/zunpa_dlg.h"

#include "app/globals.h"
#include "app/win/zunpa_app.h"
#include "common/log.h"
#include "res/resource.h"
#include "win/afx.h"

namespace {

constexpr UINT kMsgStartShown = WM_APP + 1;  // posted at creation: the start-up showing is over
// Once the bar is on the screen the updater starts (when no repair run was due).
constexpr UINT_PTR kTimerStartUpdater = 1;
constexpr UINT kStartUpdaterDelayMs = 300;
// Once the bar is on the screen (the thread idle, the display has the bar) the
// pictures of its pointed-at and pressed pieces are decoded; the pointer asks
// for them at once when it comes earlier.
constexpr UINT_PTR kTimerLaterPictures = 2;
constexpr UINT kLaterPicturesDelayMs = 50;

void SendClose(HWND window) {
  if (window) SendMessageW(window, WM_CLOSE, 0, 0);
}

bool Visible(HWND window) { return window && IsWindowVisible(window); }

}  // namespace

void NotYet(const char* what) {
  static std::string told;
  if (told.find(what) != std::string::npos) return;
  told += what;
  WriteLog(Fmt("%s：该窗口尚未提供", what));
}

CzunpaDlg::CzunpaDlg() : CSkinFrame(IDD_ZUNPA_DIALOG, FrameKind::Main), m_hotKeySetDlg(this) {
  ReadSkin(false);
}

CzunpaDlg::~CzunpaDlg() {
  if (m_hIcon) DestroyIcon(m_hIcon);
  if (m_hSmallIcon) DestroyIcon(m_hSmallIcon);
}

// --- skin and look ---

// The bar's first paint needs only its base pieces (the bar and the user
// picture); the pictures of the pointed-at and pressed pieces and the hot
// areas come with ReadLaterPictures, at once when `all` is set.
void CzunpaDlg::ReadSkin(bool all) {
  ReleasePictures();
  ReadBarSkin(SkinReader(), g_strSkinFolder, g_bOwnDraw, m_skin);
  SetPicture(kPicBg, LoadScaledImage(m_skin.bg));
  Gdiplus::Bitmap* face = LoadScaledImage(g_strUserFace, &m_skin.face);
  if (!face) MessageBoxGbk(m_hWnd, "加载用户头像失败，\n图片可能已被删除或移动！", "Zunpa", MB_ICONERROR);
  SetPicture(kPicFace, face);
  m_faceWidth = face ? face->GetWidth() : 0;
  m_faceHeight = face ? face->GetHeight() : 0;
  m_bLaterPicturesRead = false;
  if (all) ReadLaterPictures();
}

void CzunpaDlg::ReadLaterPictures() {
  if (m_bLaterPicturesRead) return;
  m_bLaterPicturesRead = true;
  SetPicture(kPicExFace, LoadScaledImage(m_skin.exface));
  SetPicture(kPicChnCover, LoadScaledImage(m_skin.chncover));
  SetPicture(kPicFuncCover, LoadScaledImage(m_skin.funccover));
  Gdiplus::Bitmap* exface = Picture(kPicExFace);
  m_exfaceWidth = exface ? exface->GetWidth() : 0;
  m_exfaceHeight = exface ? exface->GetHeight() : 0;
  m_areas = BarHotAreas(m_skin, m_exfaceWidth, m_exfaceHeight);
}

void CzunpaDlg::LayoutAndPaint() {
  if (m_nMode != kModeNone) ReadLaterPictures();  // the pressed channel button
  m_pieces = BarPieces(m_skin, g_bOwnDraw, m_nMode, m_faceWidth, m_faceHeight);
  Repaint();
}

SkinRect CzunpaDlg::WorkArea() const { return ProgramWorkArea(); }

SkinRect ProgramWorkArea() {
  SkinRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT bar = {};
  if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr)) ::GetWindowRect(taskbar, &bar);
  return WorkAreaWithout(screen, {bar.left, bar.top, bar.right, bar.bottom});
}

void CzunpaDlg::ReturnHome(bool checking) {
  m_work = WorkArea();
  RECT r = GetWindowRect();
  if (checking && !BarOutsideWork(m_work, {r.left, r.top, r.right, r.bottom})) return;
  int x, y;
  BarDefaultPlace(m_work, m_skin, x, y);
  SetWindowPos(nullptr, x, y, m_skin.width, m_skin.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CzunpaDlg::Reskin() {
  try {
    ClearHover();
    BarSkin before = m_skin;
    ReadSkin(true);
    // The docked window's corner (left + offx, top + offyrich) stays where it is.
    RECT r = GetWindowRect();
    int x = r.left + before.offx - m_skin.offx, y = r.top + before.offyrich - m_skin.offyrich;
    SetWindowPos(nullptr, x, y, m_skin.width, m_skin.height, SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutAndPaint();
    TellDockingOffsets();
    for (HWND child : {m_hChatFrame, m_hGiftFrame, m_hRingWindow, m_hSkinWindow})
      if (child) ::SendMessageW(child, WM_ZUNPA_RESKIN, 0, 0);
  } catch (...) {
    WriteLog("换肤出现异常");
    MessageBoxGbk(m_hWnd, "换肤出现异常，程序需要关闭!", "Zunpa", MB_ICONERROR);
    SendMessage(WM_CLOSE);
  }
}

// --- the message table ---

bool CzunpaDlg::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_PAINT: OnPaint(); return true;
    case WM_QUERYDRAGICON: e.result = reinterpret_cast<LRESULT>(m_hIcon); return true;
    case WM_CREATE: e.result = Default(e); OnCreate(); return true;
    case WM_NCCREATE: SetIcons(); return false;
    case WM_LBUTTONDOWN: ReadLaterPictures(); OnLButtonDown(e.Point()); return false;
    case WM_MOVE: e.result = Default(e); OnMove(e.Point()); return true;
    case WM_MOUSEMOVE: ReadLaterPictures(); OnMouseMove(e); return CSkinFrame::OnMessage(e);  // then the hot areas
    case WM_CLOSE: OnClose(e); return true;
    case WM_SYSCOMMAND:
      if ((e.wParam & 0xFFF0) != SC_MINIMIZE) return false;
      ToTray();
      return true;
    case WM_ZUNPA_TRAY: e.result = OnShowTask(e.wParam, e.lParam); return true;
    case WM_ZUNPA_MODE: OnSetMode(static_cast<int>(e.wParam)); return true;
    case WM_ZUNPA_RESKIN: Reskin(); return true;
    case WM_ZUNPA_REOPEN: OnReopenChannel(); return true;
    case WM_COPYDATA: OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(e.lParam)); e.result = TRUE; return true;
    case WM_DISPLAYCHANGE: OnDisplayChange(); return false;
    case WM_ZUNPA_HOTKEYS_OFF: m_bHotkeysEnabled = e.wParam == 0; return true;
    case WM_ZUNPA_CLOSE_HOTKEY_DLG: OnCloseHotkeySettings(); return true;
    case WM_ZUNPA_FILE_DIALOG: m_hFileDialog = reinterpret_cast<HWND>(e.wParam); return true;
    case WM_ZUNPA_INPUT_READY: OnInputReady(e.wParam != 0); return true;
    case WM_ZUNPA_DIALOGS_TOP: OnBringDialogsToTop(); return true;
    case WM_DESTROY: OnDestroy(); return false;
    case WM_LBUTTONUP: OnLButtonUp(); return false;
    case WM_HOTKEY: OnHotKey(LOWORD(e.lParam), HIWORD(e.lParam)); e.result = 0; return true;
    case WM_ZUNPA_HOTKEY_POSTED: OnHotkeyPosted(e.wParam, e.lParam); return true;  // taken by a waiting loop
    case WM_MEASUREITEM:
      if (reinterpret_cast<MEASUREITEMSTRUCT*>(e.lParam)->CtlType != ODT_MENU) return false;
      m_menu.MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(e.lParam));
      e.result = TRUE;
      return true;
    case WM_DRAWITEM:
      if (reinterpret_cast<DRAWITEMSTRUCT*>(e.lParam)->CtlType != ODT_MENU) return false;
      m_menu.DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(e.lParam));
      e.result = TRUE;
      return true;
    case WM_COMMAND:
      if (HIWORD(e.wParam) == 0 && OnCommand(LOWORD(e.wParam))) return true;
      return CSkinFrame::OnMessage(e);
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      e.result = Default(e);
      if (LOWORD(e.wParam) != 0) SetActiveWindow(m_hWnd);
      return true;
    case WM_WINDOWPOSCHANGING:
      // In silent mode the bar starts in the tray: the dialog's own showing is
      // held back, and so is the activation that comes with it.
      if (m_bStartHidden) {
        WINDOWPOS* pos = reinterpret_cast<WINDOWPOS*>(e.lParam);
        pos->flags = (pos->flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
      }
      return false;
    case kMsgStartShown: m_bStartHidden = false; return true;
    case WM_TIMER:
      if (e.wParam == kTimerLaterPictures) {
        KillTimer(kTimerLaterPictures);
        ReadLaterPictures();
        return true;
      }
      if (e.wParam != kTimerStartUpdater) return false;
      KillTimer(kTimerStartUpdater);
      TheApp().LaunchPendingUpdater();
      return true;
    default:
      return CSkinFrame::OnMessage(e);
  }
}

BOOL CzunpaDlg::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_ZUNPA_LIBRARIES_NEW:
      OnTagLibrariesReplaced();
      return TRUE;
    case WM_KEYDOWN:
      if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return TRUE;  // neither closes the bar
      break;
    case WM_ZUNPA_HOTKEY_POSTED:
      OnHotkeyPosted(msg->wParam, msg->lParam);
      return TRUE;
    default:
      break;
  }
  return CSkinFrame::PreTranslateMessage(msg);  // tooltip relay, dialog keys
}

// --- creation ---

void CzunpaDlg::OnCreate() {
  SetWindowPos(nullptr, 0, 0, m_skin.width, m_skin.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowText("Zunpa");
  CreateTooltip();
}


BOOL CzunpaDlg::OnInitDialog() {
  if (HMENU system = GetSystemMenu(m_hWnd, FALSE))
    ModifyMenuW(system, SC_MINIMIZE, MF_BYCOMMAND | MF_STRING, SC_MINIMIZE, Wide("最小化至托盘").c_str());
  ReturnHome(false);
  m_drag.Attach(m_hWnd);
  SetTimer(kTimerStartUpdater, kStartUpdaterDelayMs);
  m_bShownByHotkey = true;
  m_nMainKeyId = GlobalAddAtomA("QQKEYID111ww1") & 0xFFFF;
  m_nPictureKeyId = GlobalAddAtomA("MAINWNDID111") & 0xFFFF;
  RegisterHotkeys();
  LayoutAndPaint();
  SetTimer(kTimerLaterPictures, kLaterPicturesDelayMs);
  if (g_bSilent) {
    m_bStartHidden = true;
    PostMessage(kMsgStartShown);
    ToTray();
    LONG ex = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, (ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  }
  return !g_bSilent;  // started in the tray, the bar leaves the activation where it is
}

// At WM_NCCREATE, before the system makes the window's place on the display:
// set later, the icons would be converted for it once for the default icons
// and again for each of ours (under Wine, on the way to the first paint).
void CzunpaDlg::SetIcons() {
  HINSTANCE instance = AfxGetInstanceHandle();
  m_hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  m_hSmallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TRAY), IMAGE_ICON, 16, 16, 0));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
}

// The windows the bar opens are made hidden when first asked for (a channel
// frame with its panel, page view, worker and sessions when its channel is
// first opened) and live as long as the bar does.
HWND CzunpaDlg::OwnedWindow(int window) {
  HWND* handle = window == kModeChat ? &m_hChatFrame : window == kModeGift ? &m_hGiftFrame
               : window == kModeRing ? &m_hRingWindow : &m_hSkinWindow;
  if (*handle) return *handle;
  if (window == kModeChat || window == kModeGift) {
    TheApp().InitOle();
    CzunpaDlgChnnl& frame = window == kModeChat ? m_dlgChat : m_dlgGift;
    frame.m_nChannel = window == kModeChat ? kChannelChat : kChannelGift;
    frame.m_nOffX = m_skin.offx;
    frame.m_nOffY = m_skin.offyrich;
    frame.Create(0, this);
    *handle = frame.m_hWnd;
  } else if (window == kModeRing) {
    TheApp().InitOle();
    if (m_dlgLing.Create(IDD_LING, this)) *handle = m_dlgLing.m_hWnd;
  } else {
    TellDockingOffsets();
    if (m_dlgExskin.Create(IDD_EXSKIN, this)) *handle = m_dlgExskin.m_hWnd;
  }
  if (*handle && !m_bInputReady) ::SendMessageW(*handle, WM_ZUNPA_INPUT_READY, FALSE, 0);
  return *handle;
}

void CzunpaDlg::TellDockingOffsets() {
  m_dlgExskin.m_nOffX = m_skin.offx;
  m_dlgExskin.m_nOffY = m_skin.offyrich;
}

// --- painting and the mouse ---

void CzunpaDlg::OnPaint() {
  if (IsIconic(m_hWnd)) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    RECT r = GetClientRect();
    int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    DrawIcon(dc, (r.right - cx + 1) / 2, (r.bottom - cy + 1) / 2, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return;
  }
  LayoutAndPaint();
}

void CzunpaDlg::OnMouseMove(WndEvent& e) {
  if (!m_bInputReady) return;
  if (m_drag.Dragging()) {
    POINT screen = e.Point();
    ClientToScreen(m_hWnd, &screen);
    m_drag.Move(screen);
  }
}

void CzunpaDlg::OnLButtonDown(POINT point) {
  if (!m_bInputReady) return;
  switch (AreaAt(point)) {
    case kAreaNone: case kAreaHead: case kAreaFace: BeginDrag(point); break;
    case kAreaChat: ToggleChannel(kModeChat, false); break;
    case kAreaGift: ToggleChannel(kModeGift, false); break;
    case kAreaRing: ToggleChannel(kModeRing, false); break;
    case kAreaRecommend: RecommendFriend(); break;
    case kAreaMenu: LoadMainMenu(point); break;
    case kAreaSkin: OpenSkinSelection(); break;
    case kAreaTray: ToTray(); break;
    case kAreaExFace: ReplaceUserFace(); break;
    default: break;
  }
}

void CzunpaDlg::OnLButtonUp() { m_drag.End(); }

void CzunpaDlg::BeginDrag(POINT client) {
  RECT drag = GetWindowRect();
  for (HWND docked : {m_hChatFrame, m_hGiftFrame, m_hSkinWindow}) {
    if (!Visible(docked)) continue;
    RECT child;
    ::GetWindowRect(docked, &child);
    UnionRect(&drag, &drag, &child);
    break;
  }
  POINT screen = client;
  ClientToScreen(m_hWnd, &screen);
  m_drag.Begin(drag, screen);
}

void CzunpaDlg::OnMove(POINT client) {
  if (!IsWindowVisible()) return;
  for (HWND docked : {m_hChatFrame, m_hGiftFrame, m_hSkinWindow}) {
    if (!Visible(docked)) continue;
    RECT child;
    ::GetWindowRect(docked, &child);
    int x, y;
    DockedPlace(m_skin, client.x, client.y, child.bottom - child.top, x, y);
    ::SetWindowPos(docked, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  }
}

// --- channels ---

void CzunpaDlg::ToggleChannel(int mode, bool reopenOnly) {
  HWND frame = OwnedWindow(mode);
  // A channel counts as open while its mode is set and its window, when it has one, is visible.
  bool open = m_nMode == mode && (!frame || ::IsWindowVisible(frame));
  if (!open || reopenOnly) {
    for (HWND other : {m_hChatFrame, m_hGiftFrame, m_hRingWindow})
      if (other != frame) SendClose(other);
    SendClose(m_hSkinWindow);
    if (frame) {
      for (CzunpaDlgChnnl* channel : {&m_dlgChat, &m_dlgGift}) {
        if (channel->m_hWnd != frame) continue;
        channel->m_nOffX = m_skin.offx;
        channel->m_nOffY = m_skin.offyrich;
      }
      ::SetFocus(frame);
      ::ShowWindow(frame, SW_SHOW);
      if (mode != kModeRing) SendMessageW(frame, WM_ZUNPA_SELECT_TEXT, 0, static_cast<LPARAM>(-1));
    } else {
      NotYet(mode == kModeChat ? "图聊窗口" : mode == kModeGift ? "图礼窗口" : "铃歌窗口");
    }
    m_nMode = m_nRememberedMode = mode;
  } else {
    m_nMode = m_nRememberedMode = kModeNone;
    if (Visible(frame)) SendClose(frame);
  }
  LayoutAndPaint();
}

void CzunpaDlg::OnReopenChannel() {
  if (m_nMode == kModeChat || m_nMode == kModeGift || m_nMode == kModeRing) ToggleChannel(m_nMode, true);
}

void CzunpaDlg::OpenSkinSelection() {
  SendClose(m_hChatFrame);
  SendClose(m_hGiftFrame);
  SendClose(m_hRingWindow);
  if (HWND skin = OwnedWindow(kOwnedSkinWindow)) ::ShowWindow(skin, SW_SHOW);
  else NotYet("换肤窗口");
}

void CzunpaDlg::OnSetMode(int mode) {
  if (!m_bInputReady) return;
  if (mode == -1) mode = m_nRememberedMode;
  else m_nRememberedMode = mode;
  m_nMode = mode;
  LayoutAndPaint();
}

// --- the rest of the table ---

void CzunpaDlg::OnClose(WndEvent& e) {
  if (!m_bInputReady) return;
  SendClose(m_hChatFrame);
  SendClose(m_hGiftFrame);
  e.result = Default(e);  // the dialog manager turns it into IDCANCEL: the dialog ends
}

void CzunpaDlg::OnCopyData(const COPYDATASTRUCT* data) {
  if (data && data->lpData) WriteLog(std::string(static_cast<const char*>(data->lpData), data->cbData));
}

void CzunpaDlg::OnDisplayChange() { ReturnHome(true); }

void CzunpaDlg::OnInputReady(bool ready) {
  m_bInputReady = ready;
  for (HWND child : {m_hChatFrame, m_hGiftFrame, m_hRingWindow, m_hSkinWindow})
    if (child) SendMessageW(child, WM_ZUNPA_INPUT_READY, ready, 0);
}

void CzunpaDlg::OnBringDialogsToTop() {
  for (HWND dialog : {m_hotKeySetDlg.m_hWnd, m_hFileDialog}) {
    if (!Visible(dialog)) continue;
    BringWindowToTop(dialog);
    ::SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

void CzunpaDlg::OnDestroy() {
  UnregisterHotkeys();
  RemoveTrayIcon();
}

void CzunpaDlg::OnTagLibrariesReplaced() {
  if (MessageBoxGbk(m_hWnd, "标签库更新已完成，是否现在生效？", "Zunpa", MB_YESNO) != IDYES) return;
  HWND frame = m_nMode == kModeChat ? m_hChatFrame : m_nMode == kModeGift ? m_hGiftFrame : nullptr;
  if (frame) ::EnableWindow(frame, FALSE);
  EnableWindow(FALSE);
  bool ok = TheApp().InitTagLibraries() == 0;
  if (!ok) MessageBoxGbk(m_hWnd, "启用新的标签库失败，下次启动Zunpa会生效", "Zunpa", MB_OK);
  if (frame) ::EnableWindow(frame, TRUE);
  EnableWindow(TRUE);
  if (ok) MessageBoxGbk(m_hWnd, "生效成功", "Zunpa", MB_OK);
}

void OnProgramWindowActivate(CWnd& window, WndEvent& e, bool keepActive) {
  e.result = window.Default(e);
  if (LOWORD(e.wParam) == 0) return;
  if (keepActive) SetActiveWindow(window.m_hWnd);
  if (HWND main = AfxGetMainWndHandle()) ::SendMessageW(main, WM_ZUNPA_DIALOGS_TOP, 0, 0);
}
