// The window layer: one C++ object per window, dialogs from resource
// templates (modal with our own loop, or modeless), controls bound to objects,
// timers and tooltips.
//
// How a message reaches a handler (all of it in wnd.cpp):
//   1. Every window that has an object runs CWnd::WndProc: our windows and
//      dialogs from their first message on (a creation hook binds them while
//      CreateWindowEx / CreateDialog runs), controls once SubclassWindow binds them.
//   2. WndProc packs the message into a WndEvent and calls the object's
//      OnMessage(e). A class handles a message with one `case` that calls one
//      method, and returns true with e.result set; false means "not mine".
//   3. Not handled: a notification that a control sent to its parent
//      (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, WM_MEASUREITEM) is
//      offered to the control's object as OnReflect(e) (owner-drawn controls
//      draw themselves this way); otherwise Default(e) runs the window's
//      original procedure (DefWindowProc, the dialog manager, the control's class).
//   4. Before dispatch, the modal loop of CDialog::DoModal hands every queued
//      message to PreTranslateMessage of the target window's object, then of
//      each parent up to the dialog (thread messages go to the dialog): the first
//      that returns TRUE swallows it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

// One message as it reaches a window object.
struct WndEvent {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;  // returned by the window procedure when the message was handled
  POINT Point() const { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }
};

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }

  // The object bound to a window handle; null when it has none.
  static CWnd* FromHandle(HWND hwnd);

  // A window of our own class "ZunpaWnd" (W functions; title GBK).
  bool CreateEx(DWORD exStyle, const std::string& title, DWORD style, const RECT& rect, HWND parent, UINT id = 0);
  // Binds an existing window (a dialog's control) to this object.
  bool SubclassWindow(HWND hwnd);
  bool SubclassDlgItem(int id, CWnd* parent) { return SubclassWindow(::GetDlgItem(parent->m_hWnd, id)); }
  BOOL DestroyWindow();

  // The handlers (see the top of this file).
  virtual bool OnMessage(WndEvent& e) { return false; }
  virtual bool OnReflect(WndEvent& e) { return false; }
  virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }
  // After the window's last message (WM_NCDESTROY); the handle is already cleared.
  virtual void PostNcDestroy() {}

  // The original window procedure's handling of a message.
  LRESULT Default(const WndEvent& e);

  // Thin wrappers (W functions; texts are GBK).
  LRESULT SendMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, message, w, l); }
  BOOL PostMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, message, w, l); }
  BOOL ShowWindow(int how) const { return ::ShowWindow(m_hWnd, how); }
  bool IsWindowVisible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable) const { return ::EnableWindow(m_hWnd, enable); }
  HWND SetFocus() const { return ::SetFocus(m_hWnd); }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs) const { return ::SetTimer(m_hWnd, id, elapseMs, nullptr); }
  BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }
  void SetWindowText(const std::string& text) const;
  std::string GetWindowText() const;
  RECT GetWindowRect() const;
  RECT GetClientRect() const;
  BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) const {
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
  }
  void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }

 protected:
  WNDPROC m_pfnSuper = nullptr;  // the original window procedure

 private:
  void Attach(HWND hwnd, WNDPROC super);
  void Detach();
  LRESULT Dispatch(WndEvent& e);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK CreationHook(int code, WPARAM w, LPARAM l);
  friend class CreatingWindow;
};

// A dialog from a resource template of the program.
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

  // Modeless: creates the dialog (shown when the template says WS_VISIBLE).
  bool Create(UINT templateId = 0, CWnd* parent = nullptr);
  // Modal: creates the dialog, disables its owner and runs the modal loop
  // until EndDialog; returns EndDialog's value (-1 when it could not be created).
  INT_PTR DoModal();
  void EndDialog(INT_PTR result);

  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  bool OnMessage(WndEvent& e) override;
  // Keyboard navigation of the dialog (IsDialogMessage).
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

 private:
  bool WalkPreTranslate(MSG& msg);
  bool m_bModalRunning = false;
  INT_PTR m_nModalResult = -1;
};

// The tooltip control.
class CToolTipCtrl : public CWnd {
 public:
  bool Create(CWnd* parent, DWORD style = TTS_ALWAYSTIP);
  void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
  // One tool covering the whole of `window`.
  bool AddTool(CWnd* window, const std::string& text);
  void UpdateTipText(const std::string& text, CWnd* window);
  void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
};

HINSTANCE AfxGetInstanceHandle();
