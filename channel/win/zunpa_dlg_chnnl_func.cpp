// The channel panel: skin and layout, the message table, the filter, the
// page refresh and the picture's commands.
#include "channel/win/zunpa_dlg_chnnl_func.h"

#include <shlwapi.h>

#include "app/globals.h"
#include "app/identity.h"
#include "app/win/config.h"
#include "app/win/zunpa_app.h"
#include "channel/picture_save.h"
#include "channel/win/picture_clipboard.h"
#include "channel/win/picture_save_win.h"
#include "channel/win/result_page_win.h"
#include "channel/win/send_text.h"
#include "common/log.h"
#include "common/syserror.h"
#include "im/win/wnd_help.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "res/resource.h"
#include "service/tag_lookup.h"
#include "skin/win/skin_paint.h"
#include "win/afx.h"

namespace {

// The view's filter and the frame's key filter post these numbers to the panel, and
// PreTranslateMessage runs them before the dialog sees them.
constexpr UINT kMsgPictureMenu = WM_USER + 6;
constexpr UINT kMsgCopyPicture = WM_USER + 7;
constexpr UINT kMsgSavePicture = WM_USER + 8;
constexpr UINT kMsgReplaceText = WM_USER + 9;

// The refresh's window side: the page view of the panel and its input box.
class PanelPageHost : public WinResultPageHost {
 public:
  // Built on the stack for one RefreshResultPage call inside Refresh; it holds references to the
  // panel's view and input box, so it must not outlive that call.
  PanelPageHost(HWND panel, CWeb_show& view, CzunpaEdit& input) : WinResultPageHost(panel), view_(view), input_(input) {}
  int WaitBrowserIdle() override { return ::WaitBrowserIdle(view_); }
  bool WritePage(const std::string& path, const std::string& bytes) override {
    // The pair is recorded before the file write, so even when the write fails the page can still
    // be shown from its text by Navigate.
    written_ = {path, bytes};
    return WinResultPageHost::WritePage(path, bytes);
  }
  // The page just written is shown from its text, not read back from its file.
  void Navigate(const std::string& pagePath) override {
    // For example, a refresh that writes page.htm and then navigates to page.htm paints the stored
    // text; any other path is read by the view.
    if (pagePath == written_.first) view_.ShowPageText(written_.second);
    else view_.Navigate(pagePath);
  }
  void ShowPageText(const std::string& bytes) override { view_.ShowPageText(bytes); }
  void SetInputText(const std::string& text) override { input_.SetWindowText(text); }

 private:
  CWeb_show& view_;
  CzunpaEdit& input_;
  std::pair<std::string, std::string> written_;  // path and text of the page written last
};

// The look-up of a panel made outside the program (no libraries): finds nothing.
class NoLibrary : public SentenceLookup {
 public:
  int Retrieval(std::string&, int) override { return -1; }
  int ResultKind() const override { return 0; }
  std::string Keywords() const override { return ""; }
  void MaskBannedPhrases(std::string&) override {}
};

// Without the program's own application object the lookup is the empty NoLibrary; otherwise gift
// panels use the gift tag index and every other channel the chat index.
std::unique_ptr<SentenceLookup> LibraryOf(Channel channel) {
  auto* app = dynamic_cast<CzunpaApp*>(AfxGetApp());
  if (!app) return std::make_unique<NoLibrary>();
  return std::make_unique<TagIndexLookup>(channel == LIWU ? app->m_tagIndexGift : app->m_tagIndexChat);
}

}  // namespace

ServiceAddresses PanelServiceAddresses() {
  ServiceAddresses addresses = DefaultServiceAddresses();
  addresses.innet = g_bInnet;
  wchar_t other[512];
  DWORD length = GetEnvironmentVariableW(L"ZUNPA_SERVICE_ADDRESS", other, 512);
  // Zero means the variable is unset, and 512 or more is the buffer size the call would need, so a
  // value that long is ignored and the defaults stay; a set value replaces both the blend service
  // and the usage server.
  if (length > 0 && length < 512) addresses.blendService = addresses.usageServer = Narrow(other);
  return addresses;
}

CzunpaDlgChnnlFunc::CzunpaDlgChnnlFunc()
    : CSkinPanel(IDD_ZUNPA_DLG_CHNNL_FUNC), m_dlgExtxt(this), m_dlgCopySet(this) {
  m_bHitThrough = true;
}

CzunpaDlgChnnlFunc::~CzunpaDlgChnnlFunc() {
  // The worker goes first: its destructor cancels a running request while the panel's windows
  // still exist, so nothing is sent to a destroyed window.
  m_pWorker.reset();  // stops a running request before the windows go
  ReleaseButtonPictures();
}

// Deleting and nulling both bitmaps lets this run before every skin reload and again in the
// destructor without deleting a handle twice.
void CzunpaDlgChnnlFunc::ReleaseButtonPictures() {
  for (HBITMAP* picture : {&m_hButtonMap, &m_hButtonSend}) {
    if (*picture) DeleteObject(*picture);
    *picture = nullptr;
  }
}

// --- skin and layout ---

void CzunpaDlgChnnlFunc::ReadPanelSkin() {
  ::ReadPanelSkin(SkinReader(), g_strSkinFolder, m_nKind, m_skin);
  // The key colour is kept for WM_ERASEBKGND, which fills the client with it, and for CoverFrame
  // in LayoutPanel.
  m_crKey = m_skin.transkey;
  ReleaseButtonPictures();
  LoadImgFromFile(m_skin.buttonmap, m_hButtonMap);
  LoadImgFromFile(m_skin.buttonsend, m_hButtonSend);
  // Any kind other than the gift kind is treated as the chat channel TUYU.
  const Channel channel = m_nKind == kChannelGift ? LIWU : TUYU;
  m_page.pictures = DefaultPanelPictures(g_strImageFolder, g_strSkinFolder, m_skin.loading, channel);
}

void CzunpaDlgChnnlFunc::PlaceWebDialog() {
  if (!m_dlgWeb.m_hWnd) return;
  const SkinRect web = PictureArea();
  m_dlgWeb.SetWindowPos(nullptr, web.left, web.top, web.Width(), web.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CzunpaDlgChnnlFunc::LayoutPanel() {
  CoverFrame(m_crKey);
  PlaceWebDialog();
  // Chat panels have no replace-text command, so their button is disabled on every layout.
  if (m_nKind == kChannelChat) m_btnExTxt.EnableWindow(FALSE);

  PlaceInputBox(m_edtInput, this, m_skin.txtbox);
  m_edtInput.m_nLimit = kPanelInputLimit;
  // An empty box gets the channel's prompt; the filter and OnSelectText recognise the prompt by
  // comparing the box with m_page.hint.
  if (m_edtInput.GetWindowText().empty()) m_edtInput.SetWindowText(m_page.hint);

  m_btnSend.SetSkin(m_hButtonSend, m_skin.bnsend);
  m_btnCopy.SetSkin(m_hButtonMap, m_skin.bncopy);
  m_btnSave.SetSkin(m_hButtonMap, m_skin.bnsave);
  m_btnExTxt.SetSkin(m_hButtonMap, m_skin.bnextxt);
  LayoutCandidates();
  Invalidate(TRUE);
}

WorkerWindows CzunpaDlgChnnlFunc::Windows() const {
  WorkerWindows w;
  w.panel = m_hWnd;
  w.input = m_edtInput.m_hWnd;
  w.send = m_btnSend.m_hWnd;
  w.copy = m_btnCopy.m_hWnd;
  w.save = m_btnSave.m_hWnd;
  w.replace = m_btnExTxt.m_hWnd;
  return w;
}

BOOL CzunpaDlgChnnlFunc::OnInitDialog() {
  // The controls are bound to their dialog items first, because Windows() and LayoutPanel read
  // their handles.
  for (auto [control, id] : {std::pair<CWnd*, int>{&m_btnSend, IDC_BN_SEND}, {&m_btnCopy, IDC_BN_COPY},
                             {&m_edtInput, IDC_EDIT_INPUT}, {&m_btnExTxt, IDC_BN_EXTXT}, {&m_btnSave, IDC_BN_SAVE}})
    control->SubclassDlgItem(id, this);

  const Channel channel = m_nKind == kChannelGift ? LIWU : TUYU;
  m_page.channel = channel;
  m_page.hint = PanelHintText(m_nKind);
  m_page.tempFolder = g_strTempFolder;
  m_strCaption = "Zunpa";

  ClientValues values;
  values.tempFolder = g_strTempFolder;
  values.machineId = g_strUserMacID;
  values.jiami = ReadIdentityValue("JIAMI");
  values.partner = g_strPartner;
  values.userId = g_strTUID;
  values.silent = g_bSilent;
  values.cipherKey = DefaultCipherKey();
  m_pLookup = LibraryOf(channel);
  auto request = std::make_shared<BlendRequest>(channel, values, m_pLookup.get());
  request->SetFailureBox([](const std::string& text) {
    MessageBoxGbk(AfxGetMainWndHandle(), text, "Zunpa", MB_OK | MB_ICONWARNING);
  });
  // The page reads the request's file list through this pointer; the request is shared with the
  // worker created below, which keeps it alive.
  m_page.downloadedFiles = &request->DownloadedFiles();

  m_nCandidateSetting = CandidateSetting();
  Refresh();  // the greeting picture
  LayoutPanel();
  // The endpoints are set before the request is handed to the worker, so every request the worker
  // starts uses them.
  request->SetupEndpoints(PanelServiceAddresses());
  m_pWorker = std::make_unique<RequestWorker>(request, Windows());
  LayoutCandidates();

  m_btnCopy.EnableWindow(FALSE);
  m_btnExTxt.EnableWindow(FALSE);
  m_btnSave.EnableWindow(FALSE);
  m_btnSave.ShowWindow(SW_HIDE);
  if (m_nKind == kChannelChat) m_btnExTxt.ShowWindow(SW_HIDE);
  m_pWorker->StartUsageReportOnce();  // the first panel of the run
  return FALSE;  // made hidden: taking the focus now would activate it
}

// --- the message table ---

bool CzunpaDlgChnnlFunc::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CREATE:
      e.result = Default(e);
      // The view is created before the skin is read so that PlaceWebDialog finds a window; an
      // existing view is kept.
      if (!m_dlgWeb.m_hWnd) m_dlgWeb.Create(0, this);
      ReadPanelSkin();
      e.result = 0;
      return true;
    case WM_ERASEBKGND: {
      RECT client = GetClientRect();
      // The brush is made and deleted on each erase, so a reskin's new key colour applies at once
      // and no GDI object is kept.
      HBRUSH key = CreateSolidBrush(m_crKey);
      FillRect(reinterpret_cast<HDC>(e.wParam), &client, key);
      DeleteObject(key);
      e.result = TRUE;
      return true;
    }
    case WM_CLOSE: OnClose(e); return true;
    case WM_COMMAND:
      // A click (or a menu command); a double click's notification is no second command.
      if (HIWORD(e.wParam) == BN_CLICKED && OnCommand(LOWORD(e.wParam))) return true;
      return CSkinPanel::OnMessage(e);
    case WM_SHOWWINDOW:
      // Returning false lets the default show handling run after this.
      OnShowWindow(e.wParam != 0);
      return false;
    case WM_ZUNPA_RESKIN:
      ReadPanelSkin();
      LayoutPanel();
      e.result = 0;
      return true;
    case WM_ZUNPA_SELECT_TEXT: OnSelectText(e.wParam, e.lParam); e.result = 0; return true;
    case WM_DISPLAYCHANGE:
      e.result = Default(e);
      LayoutPanel();
      SetFocus();
      e.result = 0;
      return true;
    // OnRequestDone may post this message again while a refresh is under way.
    case kMsgRequestDone: OnRequestDone(); e.result = 0; return true;
    // wParam is the candidate slot, and a nonzero lParam becomes the boolean passed on.
    case kMsgCandidateDone: OnCandidateDone(e.wParam, e.lParam != 0); e.result = 0; return true;
    case WM_DESTROY:
      // The message still falls through to the base handling after the cancel.
      if (m_pWorker) m_pWorker->Cancel();
      return false;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      OnProgramWindowActivate(*this, e, false);
      return true;
    default:
      return CSkinPanel::OnMessage(e);
  }
}

bool CzunpaDlgChnnlFunc::OnCommand(UINT id) {
  // While a dialog runs over the panel, every command except Send is consumed and does nothing,
  // and the base class does not act on it either.
  if (m_bDialogRunning && id != IDC_BN_SEND) return true;  // one dialog over the panel at a time
  switch (id) {
    case IDC_BN_SEND:
      try {
        SendText();
      } catch (...) {
        WriteLog(Fmt(m_nKind == kChannelGift ? "OnBnClickedBnSend LIWU %s" : "OnBnClickedBnSend TUYU %s",
                     LastErrorText().c_str()));
      }
      return true;
    case IDC_BN_EXTXT: ExchageText(); return true;
    case IDC_BN_COPY: CopyAndPaste(); return true;
    case IDC_BN_SAVE: SaveToLocal(); return true;
    // The picture menu's entries put the focus in the input box, then run the same commands as the
    // buttons.
    case ID_MENU_PIC_SEND: m_edtInput.SetFocus(); CopyAndPaste(); return true;
    case ID_MENU_PIC_SAVE: m_edtInput.SetFocus(); SaveToLocal(); return true;
    case ID_MENU_PIC_REPLACE: m_edtInput.SetFocus(); ExchageText(); return true;
    default: return false;
  }
}

void CzunpaDlgChnnlFunc::OnShowWindow(bool shown) {
  // The first WM_SHOWWINDOW, whether it shows or hides, refreshes the page and hides the copy and
  // replace buttons once; later ones only make the view visible.
  if (!m_bFirstShown) {
    Refresh();
    m_btnExTxt.ShowWindow(SW_HIDE);
    m_btnCopy.ShowWindow(SW_HIDE);
    m_bFirstShown = true;
  }
  if (shown && !m_dlgWeb.IsWindowVisible()) m_dlgWeb.ShowWindow(SW_SHOW);
}

void CzunpaDlgChnnlFunc::OnSelectText(WPARAM start, LPARAM end) {
  // Start 0 with end -1 is the pair for an opening channel: with the prompt in the box the pair
  // stays 0, -1, otherwise start becomes -1 before it goes to the input box.
  if (start == 0 && end == static_cast<LPARAM>(-1)) {
    // The channel opened: it takes the activation, so that the keys reach
    // its own input box and not one of a channel hidden meanwhile.
    if (IsWindowVisible() && ::GetActiveWindow() != m_hWnd) ::SetActiveWindow(m_hWnd);
    bool prompt = !m_page.hint.empty() && InputText() == m_page.hint;
    start = prompt ? 0 : static_cast<WPARAM>(-1);
  }
  m_edtInput.SendMessage(WM_ZUNPA_SELECT_TEXT, start, end);
}

void CzunpaDlgChnnlFunc::OnRequestDone() {
  // A request that ends while its waiting page is still being shown is shown next.
  if (m_page.refreshing) {
    // Posting again defers the end to a later pass of the message loop, so the request's state is
    // read only once the refresh has finished.
    PostMessage(kMsgRequestDone);
    return;
  }
  m_page.state = m_pWorker->Request().State();
  // Only a finished request keeps its shown picture; every other state clears it.
  m_firstPicture = m_page.state == Done ? m_pWorker->Request().ShownPicture() : CandidatePicture{};
  m_strip.Mark(-1);
  Refresh();
  // Painted now, before the candidates' work begins.
  if (m_dlgWeb.m_hWnd) ::RedrawWindow(m_dlgWeb.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CzunpaDlgChnnlFunc::OnClose(WndEvent& e) {
  // A running request is stopped and its result discarded: the panel returns
  // to the greeting picture with the sentence still in the box, ready to send again.
  if (m_pWorker && !m_pWorker->Busy()) m_pWorker->StopCandidates();
  // m_bHotkey also covers a hotkey press that waits on the worker, so closing during it cancels
  // too.
  if (m_bHotkey || (m_pWorker && m_pWorker->Busy())) {
    m_pWorker->Cancel();
    const std::string sentence = InputText();
    m_page.refreshing = false;
    m_edtInput.EnableWindow(TRUE);
    m_btnSend.EnableWindow(TRUE);
    m_btnCopy.EnableWindow(TRUE);
    m_pWorker->Request().SetReuse(false);
    // Initial makes Refresh draw the greeting again instead of a waiting page.
    m_page.state = Initial;
    Refresh();
    if (!sentence.empty()) {
      m_edtInput.SetWindowText(sentence);
      // The kept sentence is selected whole, so typing replaces it.
      m_edtInput.SendMessage(EM_SETSEL, 0, -1);
    }
    // Chat panels end with copy disabled again after the enabling above.
    if (m_nKind == kChannelChat) m_btnCopy.EnableWindow(FALSE);
    m_bHotkey = false;
  }
  if (m_dlgWeb.IsWindowVisible()) m_dlgWeb.SendMessage(WM_CLOSE);
  EndDialog(IDCANCEL);  // cancelled and hidden now, with its frame
  e.result = 0;
}

// --- the filter ---

void CzunpaDlgChnnlFunc::Command(UINT message) {
  if (m_bDialogRunning) return;  // one dialog over the panel at a time
  SetFocus();
  switch (message) {
    case kMsgCopyPicture: CopyAndPaste(); break;
    case kMsgSavePicture: SaveToLocal(); break;
    case kMsgReplaceText: ExchageText(); break;
    default: break;
  }
}

BOOL CzunpaDlgChnnlFunc::PreTranslateMessage(MSG* msg) {
  try {
    // Ctrl is read from the live key state when the message is filtered, not from the message
    // itself.
    const bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0;
    switch (msg->message) {
      // The right click posted by the view's filter opens the picture menu, then the message still
      // reaches the base filter.
      case kMsgPictureMenu:
        SetFocus();
        ShowPictureMenu();
        break;
      case kMsgCopyPicture:
      case kMsgSavePicture:
      case kMsgReplaceText:
        Command(msg->message);
        return TRUE;
      case WM_LBUTTONDOWN:
        // A click on the prompt empties the box before the click lands; clicks on Copy and Replace
        // run their command here and are swallowed before the button sees them.
        if (msg->hwnd == m_edtInput.m_hWnd && !m_page.hint.empty() && InputText() == m_page.hint)
          m_edtInput.SetWindowText("");
        if (msg->hwnd == m_btnCopy.m_hWnd) return Command(kMsgCopyPicture), TRUE;
        if (msg->hwnd == m_btnExTxt.m_hWnd) return Command(kMsgReplaceText), TRUE;
        break;
      case WM_KEYDOWN:
        // Enter is consumed in every control of the panel, so the dialog never treats it as its
        // default button.
        if (msg->wParam == VK_RETURN) {
          SendText();  // refused while a request runs or the page is being refreshed
          return TRUE;
        }
        if (!ctrl) break;
        if (msg->wParam == 'A') {
          // Outside the input box Ctrl+A is swallowed; inside it, it goes on to the box.
          if (msg->hwnd != m_edtInput.m_hWnd) return TRUE;
        } else if (msg->wParam == 'C') {
          // Ctrl+C in a box holding text copies that text; an empty box, or any other control,
          // copies the picture.
          if (msg->hwnd == m_edtInput.m_hWnd && !InputText().empty()) break;  // the text is copied
          return Command(kMsgCopyPicture), TRUE;
        } else if (msg->wParam == 'S') {
          return Command(kMsgSavePicture), TRUE;
        } else if (msg->wParam == 'E') {
          return Command(kMsgReplaceText), TRUE;
        }
        break;
      case WM_SYSCOMMAND:
        // Alt+F4 on the panel closes its frame and then tells the main window, in that order.
        if ((msg->wParam & 0xFFF0) != SC_CLOSE) break;
        if (HWND frame = ::GetParent(m_hWnd)) ::SendMessageW(frame, WM_CLOSE, 0, 0);
        if (HWND main = AfxGetMainWndHandle()) ::SendMessageW(main, WM_ZUNPA_MODE, 0, 0);
        return TRUE;
      default:
        break;
    }
    return CSkinPanel::PreTranslateMessage(msg);
  } catch (...) {
    WriteLog(Fmt("PreTranslateMessage zunpaChnFunc %s", LastErrorText().c_str()));
    return FALSE;
  }
}

// --- the request and the page ---

std::string CzunpaDlgChnnlFunc::InputText() const { return m_edtInput.GetWindowText(); }

bool CzunpaDlgChnnlFunc::LibraryNeedsRepair() const {
  auto* app = dynamic_cast<CzunpaApp*>(AfxGetApp());
  // Mask 2 marks the gift library and mask 1 the chat library; a value of 3 blocks both kinds of
  // panel, a value of 1 only chat panels.
  return app && (app->m_nFailedLibraries & (m_nKind == kChannelGift ? 2 : 1)) != 0;
}

bool CzunpaDlgChnnlFunc::SendText() {
  if (!m_pWorker) return false;
  // A busy worker skips this box and goes on to ::SendText, which handles the busy case.
  if (LibraryNeedsRepair() && !m_pWorker->Busy()) {
    const char* name = m_nKind == kChannelGift ? "图礼" : "图聊";
    MessageBoxGbk(m_hWnd, Fmt("%s的标签库已损坏，需要修复，暂时不能使用。\n下次启动Zunpa时会再次修复它。", name), "Zunpa",
                  MB_OK | MB_ICONWARNING);
    m_edtInput.SendMessage(WM_ZUNPA_SELECT_TEXT, 0, -1);
    return false;
  }
  SendTextPanel panel;
  panel.panel = m_hWnd;
  panel.channel = m_page.channel;
  panel.windows = Windows();
  panel.hint = &m_page.hint;
  // A copy of the flag: ::SendText refuses while the page is being refreshed.
  panel.refreshing = m_page.refreshing;
  // A replace-text request takes its sentence from the replace dialog instead of the input box.
  if (m_bReplaceText) panel.replaceText = &m_dlgExtxt.m_panel.m_strText;
  // The strip and the first picture are cleared before the waiting page is drawn, so no old
  // picture stays with the new sentence.
  panel.showLoading = [this] {
    m_strip.Clear();
    m_firstPicture = {};
    m_page.state = Loading;
    Refresh();
  };
  panel.showFailure = [this] {
    m_page.state = Failed;
    Refresh();
  };
  return ::SendText(*m_pWorker, panel);
}

void CzunpaDlgChnnlFunc::Refresh() {
  PanelPageHost host(m_hWnd, m_dlgWeb.m_web, m_edtInput);
  RefreshResultPage(m_page, host);
}

bool CzunpaDlgChnnlFunc::PictureShown() const {
  if (m_page.state != Done || !m_pWorker) return false;
  const std::vector<std::string>& files = m_pWorker->Request().DownloadedFiles();
  // Copy and save act on the picture the user sees, never on another file.
  return !files.empty() && PathFileExistsW(Wide(files[0]).c_str()) &&
         m_dlgWeb.m_web.Painter().Content().picture == files[0];
}

void CzunpaDlgChnnlFunc::ShowPictureMenu() {
  if (m_page.state != Done) return;
  HMENU menu = LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MENU_MAIN));
  if (!menu) return;
  HMENU picture = GetSubMenu(menu, 2);  // "menuPRO"
  if (m_nKind == kChannelChat) EnableMenuItem(picture, ID_MENU_PIC_REPLACE, MF_BYCOMMAND | MF_GRAYED);
  POINT at;
  GetCursorPos(&at);
  // Making the panel foreground before the menu and posting WM_NULL after it let the menu close
  // when the user clicks elsewhere.
  SetForegroundWindow(m_hWnd);
  // The chosen entry comes back as WM_COMMAND with notification code zero, which equals
  // BN_CLICKED, so OnCommand runs it.
  TrackPopupMenu(picture, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
  PostMessage(WM_NULL);
  DestroyMenu(menu);
}

// --- the picture's commands ---

void CzunpaDlgChnnlFunc::RunOverPanel(CPanelDialogFrame& dialog) {
  // The flag and the swallowed right click hold through the whole modal loop; the main window is
  // told input is not ready (sent) and hotkeys are off (posted), and both are undone afterwards.
  m_bDialogRunning = true;
  dialog.m_rcOwner = GetWindowRect();
  m_dlgWeb.m_nSwallow = WM_RBUTTONDOWN;
  if (HWND focus = ::GetFocus()) ::SendMessageW(focus, WM_KILLFOCUS, 0, 0);
  HWND main = AfxGetMainWndHandle();
  if (main) {
    ::PostMessageW(main, WM_ZUNPA_HOTKEYS_OFF, 1, 0);
    ::SendMessageW(main, WM_ZUNPA_INPUT_READY, 0, 0);
  }
  dialog.DoModal();
  if (main) {
    ::SendMessageW(main, WM_ZUNPA_INPUT_READY, 1, 0);
    ::PostMessageW(main, WM_ZUNPA_HOTKEYS_OFF, 0, 0);
  }
  m_dlgWeb.m_nSwallow = 0;
  m_bDialogRunning = false;
}

void CzunpaDlgChnnlFunc::CopyToLocal() {
  try {
    if (!PictureShown()) return;
    if (m_bCopyRemind) {
      m_dlgCopySet.m_nChannel = m_nKind;
      m_dlgCopySet.m_panel.m_nRemind = 1;
      RunOverPanel(m_dlgCopySet);
      // Unchecking the reminder in the dialog stops it from showing on later copies.
      m_bCopyRemind = m_dlgCopySet.m_panel.m_nRemind != 0;
      // The dialog handled messages: a hotkey request may have replaced the picture meanwhile.
      if (!PictureShown()) return;
    }
    const std::vector<std::string>& files = m_pWorker->Request().DownloadedFiles();
    m_strPicture = files[0];
    CopyImage(m_hWnd, files);
    m_edtInput.SendMessage(WM_ZUNPA_SELECT_TEXT, static_cast<WPARAM>(-1), -1);
  } catch (...) {
    WriteLog(Fmt("CopyToLocal %s", LastErrorText().c_str()));
  }
}

void CzunpaDlgChnnlFunc::CopyAndPaste() {
  if (!PictureShown()) return;
  CopyToLocal();
  CWndHelp help;
  help.PastePicture();  // its result does not matter
}

void CzunpaDlgChnnlFunc::SaveToLocal() {
  HWND main = AfxGetMainWndHandle();
  // The style is read before anything runs and written back once the dialog part has ended.
  LONG mainExStyle = main ? GetWindowLongW(main, GWL_EXSTYLE) : 0;
  try {
    if (!PictureShown() || m_bDialogRunning) return;
    // The same guard as RunOverPanel, set here by hand because the save dialog does not run
    // through it.
    m_bDialogRunning = true;
    const std::string picture = m_pWorker->Request().DownloadedFiles()[0];
    const std::string extension = PictureExtension(picture);
    m_dlgWeb.m_nSwallow = WM_RBUTTONDOWN;
    if (HWND focus = ::GetFocus()) ::SendMessageW(focus, WM_KILLFOCUS, 0, 0);
    if (main) {
      ::SendMessageW(main, WM_ZUNPA_INPUT_READY, 0, 0x80);
      ::PostMessageW(main, WM_ZUNPA_HOTKEYS_OFF, 1, 0);
    }
    // A place that takes no file is told, and another one may be chosen.
    for (bool again = true; again;) {
      again = false;
      CzunpaFileDlg dialog(false, "", "", SaveFilterText(extension), m_hWnd);
      if (dialog.DoModal() != IDOK) break;
      const std::string chosen = dialog.GetPathName();
      // Any result other than Failed ends the loop; only a failure asks whether another place
      // should be chosen.
      if (SavePicture(picture, chosen, WindowsSaveOperations(m_hWnd)) != SaveResult::Failed) break;
      const std::string target = SaveTargetPath(chosen, extension);
      const std::string reason = LastErrorText();
      WriteLog(Fmt("SaveToLocal 保存失败 %s %s", target.c_str(), reason.c_str()));
      again = MessageBoxGbk(m_hWnd, SaveFailedQuestionText(target, reason), "Zunpa", MB_YESNO | MB_ICONWARNING) == IDYES;
    }
    // The hotkeys come back whether the user saved or cancelled.
    if (main) ::PostMessageW(main, WM_ZUNPA_HOTKEYS_OFF, 0, 0);
  } catch (...) {
    WriteLog(Fmt("SaveToLocal %s", LastErrorText().c_str()));
  }
  // The swallow marker shows whether the dialog part began: an early return before it leaves the
  // flags of a dialog already running untouched, while an exception after it still restores them.
  if (m_dlgWeb.m_nSwallow == WM_RBUTTONDOWN) {
    if (main) {
      ::SendMessageW(main, WM_ZUNPA_INPUT_READY, 1, 0);
      SetWindowLongW(main, GWL_EXSTYLE, mainExStyle);
    }
    m_dlgWeb.m_nSwallow = 0;
    m_bDialogRunning = false;
  }
  m_edtInput.SendMessage(WM_ZUNPA_SELECT_TEXT, static_cast<WPARAM>(-1), -1);
}

void CzunpaDlgChnnlFunc::ExchageText() {
  // Replacing text needs a gift panel with a finished request that has both a downloaded file and
  // its address.
  if (m_nKind != kChannelGift || m_page.state != Done || !m_pWorker || m_bDialogRunning) return;
  if (m_pWorker->Request().DownloadedFiles().empty() || m_pWorker->Request().DownloadedAddresses().empty()) return;
  try {
    // The flag makes SendText take the dialog's sentence, and it is cleared at the end even after
    // an exception.
    m_bReplaceText = true;
    m_dlgExtxt.m_panel.m_nMaxLength = ExtxtMaximumLength(m_pWorker->Request().MaximumLength());
    RunOverPanel(m_dlgExtxt);
    // Only OK with a sentence confirms (not a loop ended by WM_QUIT, say), and
    // only a panel still shown sends.
    if (m_dlgExtxt.Confirmed() && IsWindowVisible()) {
      // The new sentence goes onto the template of the picture shown.
      m_pWorker->Request().SetReuse(true);
      // Runs while m_bReplaceText is still set, so ::SendText reads the dialog's text.
      SendText();
    }
  } catch (...) {
    WriteLog(Fmt("ExchageText %s", LastErrorText().c_str()));
  }
  m_bReplaceText = false;
}
