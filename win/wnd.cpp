// The window layer: how a message reaches a handler (see wnd.h).
#include "win/wnd.h"

#include "win/afx.h"

namespace {

// The window property that holds a window's CWnd pointer: Attach sets it, FromHandle reads it and
// Detach removes it.
const wchar_t kObjectProp[] = L"ZunpaWndObject";
// Registered with DefWindowProcW as its procedure; the creation hook swaps in WndProc, so Default
// for these windows ends in DefWindowProcW.
const wchar_t kWindowClass[] = L"ZunpaWnd";

// The object that the window being created on this thread belongs to.
thread_local CWnd* t_pCreating = nullptr;
thread_local HHOOK t_hCreationHook = nullptr;

// The control that sent a notification to its parent, or null.
HWND NotifyingControl(const WndEvent& e) {
  switch (e.message) {
    case WM_COMMAND:
      return reinterpret_cast<HWND>(e.lParam);
    case WM_NOTIFY:
      return reinterpret_cast<NMHDR*>(e.lParam)->hwndFrom;
    case WM_CTLCOLOREDIT: case WM_CTLCOLORSTATIC: case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORDLG:
      return reinterpret_cast<HWND>(e.lParam);
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(e.lParam);
      // For a menu item, hwndItem holds a menu rather than a window, so nothing is reflected.
      return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    }
    default:
      return nullptr;
  }
}

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return GetModuleHandleW(nullptr); }

// Binds the next window created on this thread to `wnd`, while it lives.
class CreatingWindow {
 public:
  explicit CreatingWindow(CWnd* wnd) {
    t_pCreating = wnd;
    // Installed before CreateWindowEx or CreateDialogParam runs, so the new window is bound before
    // its first message; the destructor unhooks once creation has returned.
    t_hCreationHook = SetWindowsHookExW(WH_CBT, CWnd::CreationHook, nullptr, GetCurrentThreadId());
  }
  ~CreatingWindow() {
    if (t_hCreationHook) UnhookWindowsHookEx(t_hCreationHook);
    t_hCreationHook = nullptr;
    t_pCreating = nullptr;
  }
};

LRESULT CALLBACK CWnd::CreationHook(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_CREATEWND && t_pCreating) {
    HWND hwnd = reinterpret_cast<HWND>(w);
    CWnd* wnd = t_pCreating;
    t_pCreating = nullptr;  // the window's children are not ours
    // SetWindowLongPtrW hands back the procedure being replaced, which becomes m_pfnSuper and
    // serves Default.
    auto super = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WndProc)));
    wnd->Attach(hwnd, super);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

CWnd::~CWnd() {
  // Destroying here sends WM_NCDESTROY through WndProc while the object is still bound; Detach
  // afterwards clears m_hWnd whether or not the window still existed.
  if (IsWindow()) ::DestroyWindow(m_hWnd);
  Detach();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<CWnd*>(GetPropW(hwnd, kObjectProp)) : nullptr;
}

void CWnd::Attach(HWND hwnd, WNDPROC super) {
  m_hWnd = hwnd;
  m_pfnSuper = super;
  SetPropW(hwnd, kObjectProp, this);
}

void CWnd::Detach() {
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    RemovePropW(m_hWnd, kObjectProp);
    // The original procedure is put back only while WndProc is still the installed one, so a
    // procedure set over ours later is not cut off.
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == WndProc)
      SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  m_hWnd = nullptr;
}

bool CWnd::CreateEx(DWORD exStyle, const std::string& title, DWORD style, const RECT& rect, HWND parent, UINT id) {
  // Registered once per process on the first call; a failed registration leaves atom 0, and every
  // later CreateEx then returns false.
  static ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc);
  }();
  if (!atom) return false;
  CreatingWindow creating(this);
  HWND hwnd = CreateWindowExW(exStyle, kWindowClass, Wide(title).c_str(), style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
  return hwnd != nullptr;
}

bool CWnd::SubclassWindow(HWND hwnd) {
  // A null handle, or one already bound to any object, is refused; binding twice would save
  // WndProc itself as the original procedure.
  if (!hwnd || FromHandle(hwnd)) return false;
  auto super = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WndProc)));
  Attach(hwnd, super);
  return true;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::Default(const WndEvent& e) {
  return m_pfnSuper ? CallWindowProcW(m_pfnSuper, m_hWnd, e.message, e.wParam, e.lParam)
                    : DefWindowProcW(m_hWnd, e.message, e.wParam, e.lParam);
}

LRESULT CWnd::Dispatch(WndEvent& e) {
  if (OnMessage(e)) return e.result;
  // Checking against m_hWnd keeps a window from being offered its own notification, as with
  // WM_CTLCOLORDLG, whose lParam is the dialog itself.
  if (HWND control = NotifyingControl(e); control && control != m_hWnd) {
    if (CWnd* child = FromHandle(control); child && child->OnReflect(e)) return e.result;
  }
  return Default(e);
}

LRESULT CALLBACK CWnd::WndProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  CWnd* wnd = FromHandle(hwnd);
  if (!wnd) return DefWindowProcW(hwnd, message, w, l);
  WndEvent e{message, w, l};
  LRESULT result = wnd->Dispatch(e);
  // WM_NCDESTROY is the last message: handlers see it while the object is still bound, then Detach
  // unbinds, PostNcDestroy runs, and wnd is not used after it.
  if (message == WM_NCDESTROY) {
    wnd->Detach();
    wnd->PostNcDestroy();
  }
  return result;
}

void CWnd::SetWindowText(const std::string& text) const { ::SetWindowTextW(m_hWnd, Wide(text).c_str()); }

std::string CWnd::GetWindowText() const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  std::wstring text(n + 1, L'\0');
  ::GetWindowTextW(m_hWnd, text.data(), n + 1);
  return Narrow(text.c_str());
}

RECT CWnd::GetWindowRect() const {
  RECT r = {};
  ::GetWindowRect(m_hWnd, &r);
  return r;
}

RECT CWnd::GetClientRect() const {
  RECT r = {};
  ::GetClientRect(m_hWnd, &r);
  return r;
}

// --- dialogs ---

namespace {
// The dialog manager's own procedure: everything reaches our window procedure first.
INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace

bool CDialog::Create(UINT templateId, CWnd* parent) {
  // Zero arguments keep the template and parent given to the constructor, so DoModal can call
  // Create() with no arguments.
  if (templateId) m_nIDTemplate = templateId;
  if (parent) m_pParentWnd = parent;
  CreatingWindow creating(this);
  // The hook binds the dialog window itself; its controls, created afterwards, stay unbound until
  // SubclassDlgItem binds them.
  HWND hwnd = CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                                 m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, NoDialogProc, 0);
  return hwnd != nullptr;
}

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!Create()) return -1;
  // The owner is disabled only if it was enabled, and re-enabled only in that case, so an owner
  // that was already disabled stays disabled.
  bool ownerEnabled = owner && ::IsWindowEnabled(owner);
  if (ownerEnabled) ::EnableWindow(owner, FALSE);
  m_bModalRunning = true;
  m_nModalResult = -1;
  MSG msg;
  // Ends when EndDialog clears m_bModalRunning or when the window is destroyed; in the second case
  // the result stays -1.
  while (m_bModalRunning && IsWindow()) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      break;
    }
    if (WalkPreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  m_bModalRunning = false;
  if (ownerEnabled) ::EnableWindow(owner, TRUE);
  DestroyWindow();
  return m_nModalResult;
}

bool CDialog::WalkPreTranslate(MSG& msg) {
  // The target first, then each parent up to the dialog: a message for one of the dialog's
  // controls reaches the control, its parents and finally the dialog.
  for (HWND h = msg.hwnd; h; h = ::GetParent(h)) {
    if (CWnd* wnd = FromHandle(h); wnd && wnd->PreTranslateMessage(&msg)) return true;
    if (h == m_hWnd) return false;
  }
  // Thread messages and windows outside this dialog: the dialog sees them.
  return PreTranslateMessage(&msg);
}

void CDialog::EndDialog(INT_PTR result) {
  m_nModalResult = result;
  // In the modal loop the window is only hidden here; DoModal destroys it after the loop ends.
  if (m_bModalRunning) {
    m_bModalRunning = false;
    ShowWindow(SW_HIDE);
    PostMessage(WM_NULL);  // wakes the modal loop
  } else if (m_hWnd) {
    ::EndDialog(m_hWnd, result);
  }
}

bool CDialog::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_INITDIALOG:
      e.result = OnInitDialog();
      return true;
    case WM_COMMAND:
      // Only a menu or accelerator command (lParam 0) or a notification from this dialog's own
      // control with that id counts as OK or Cancel.
      if (e.lParam == 0 || reinterpret_cast<HWND>(e.lParam) == ::GetDlgItem(m_hWnd, LOWORD(e.wParam))) {
        if (LOWORD(e.wParam) == IDOK) return OnOK(), true;
        if (LOWORD(e.wParam) == IDCANCEL) return OnCancel(), true;
      }
      return false;
    default:
      return false;
  }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Only keyboard messages go to IsDialogMessageW, which handles Tab, Enter and Esc; everything
  // else is dispatched normally.
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

// --- tooltips ---

bool CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, parent->m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
  // Subclassing binds the object and sets m_hWnd, which SendMessage and the other wrappers need.
  return hwnd && SubclassWindow(hwnd);
}

namespace {
TOOLINFOW WholeWindowTool(CWnd* window, std::wstring& text) {
  TOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the control
  // With TTF_IDISHWND the uId is the window's handle, so the tool covers the window's whole area.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = window->m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(window->m_hWnd);
  // The text pointer points into the caller's wide string, which must outlive the message sent
  // with this struct.
  tool.lpszText = text.data();
  return tool;
}
}  // namespace

bool CToolTipCtrl::AddTool(CWnd* window, const std::string& text) {
  std::wstring wide = Wide(text);
  TOOLINFOW tool = WholeWindowTool(window, wide);
  return SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* window) {
  std::wstring wide = Wide(text);
  TOOLINFOW tool = WholeWindowTool(window, wide);
  SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}
