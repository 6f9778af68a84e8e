// The hotkey settings dialog: chord capture, refusals, defaults and saving.
#include "mainwnd/win/hotkey_set_dlg.h"

#include "app/globals.h"
#include "app/win/config.h"
#include "res/resource.h"
#include "win/afx.h"

using namespace zunpa;

namespace {

// COLORREF is laid out as 0x00BBGGRR, so this value is pure blue.
constexpr COLORREF kLinkBlue = 0xFF0000;

// The high bit reflects the key's state at the time of the call, not when the message was queued.
bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace

// Binds the hotkey rules' profile to the application's profile integers; a missing value reads 0,
// which is what ReadHotkeyChords tests.
HotkeyProfile AppHotkeyProfile() {
  return {[](const char* name) { return static_cast<int>(AfxGetApp()->GetProfileInt("config", name, 0)); },
          [](const char* name, int value) { AfxGetApp()->WriteProfileInt("config", name, value); }};
}

std::string ChordDisplayText(const HotkeyChord& chord) {
  return ChordText(chord, [](unsigned vk) -> std::string {
    if (vk == VK_LWIN || vk == VK_RWIN) return "WIN";
    // GetKeyNameText takes the scan code in bits 16 to 23 of its argument, hence the shift.
    LONG scan = static_cast<LONG>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    wchar_t name[31] = {};
    // A failed lookup leaves the zeroed buffer, giving an empty name.
    GetKeyNameTextW(scan, name, 31);
    return Narrow(name);
  });
}

CHotKeySetDlg::CHotKeySetDlg(CWnd* parent) : CDialog(IDD_HOTKEY_SET, parent) {}

// OnInitDialog calls this before it sets the help label's colours.
void CHotKeySetDlg::DoDataExchange() {
  m_help.SubclassDlgItem(IDC_HOTKEY_HELP, this);
  m_instruction.SubclassDlgItem(IDC_HOTKEY_TIP, this);
}

BOOL CHotKeySetDlg::OnInitDialog() {
  DoDataExchange();
  HICON icon = static_cast<HICON>(LoadImageW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_TRAY), IMAGE_ICON, 16, 16, LR_SHARED));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  m_help.m_crText = m_help.m_crTextHover = kLinkBlue;
  m_instruction.SetWindowText("请您在热键输入框内同时按ctrl键+英文字母键");
  // Cleared on every open, so a dialog object reused for another DoModal starts unchanged.
  m_bChanged = false;
  // The profile is read on every open, which also stores the defaults on a first run.
  m_chords = ReadHotkeyChords(AppHotkeyProfile());
  ShowChords();
  return TRUE;
}

void CHotKeySetDlg::ShowChords() {
  SetDlgItemTextW(m_hWnd, IDC_HOTKEY_PICTURE, Wide(ChordDisplayText(m_chords.picture)).c_str());
  SetDlgItemTextW(m_hWnd, IDC_HOTKEY_MAIN, Wide(ChordDisplayText(m_chords.main)).c_str());
}

BOOL CHotKeySetDlg::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_SYSKEYDOWN:
      // Remembers an Alt key-down, since ChordModifiers counts Alt alone only through this flag.
      if (msg->wParam == VK_MENU) m_bAltDown = true;
      break;
    case WM_SYSKEYUP:
      // Any system key-up clears the flag, not only Alt's.
      m_bAltDown = false;
      break;
    case WM_KEYDOWN:
      // Every WM_KEYDOWN is swallowed here, Tab, Enter and Escape included, so the boxes and the
      // dialog never see one.
      return OnKeyDown(*msg);
    case WM_CHAR:
      return TRUE;  // nothing can be typed into the boxes
    case WM_MOUSEMOVE:
      // The cursor turns into a hand only over the help label.
      if (msg->hwnd != m_help.m_hWnd) break;
      SetCursor(LoadCursor(nullptr, IDC_HAND));
      return TRUE;
    default:
      break;
  }
  return CDialog::PreTranslateMessage(msg);
}

bool CHotKeySetDlg::OnKeyDown(const MSG& msg) {
  const unsigned key = static_cast<unsigned>(msg.wParam);
  // A modifier key on its own never ends a chord; the chord is taken on the next other key.
  if (key == VK_CONTROL || key == VK_SHIFT || key == VK_MENU || key == VK_LWIN || key == VK_RWIN) return true;
  HeldKeys held;
  held.ctrl = Held(VK_CONTROL);
  held.shift = Held(VK_SHIFT);
  held.alt = Held(VK_MENU);
  held.win = Held(VK_LWIN) || Held(VK_RWIN);
  held.altDownSeen = m_bAltDown;
  const unsigned modifiers = ChordModifiers(held);
  // With no counted modifier the key is dropped, e.g. a plain Q.
  if (modifiers == 0) return true;
  HWND focus = GetFocus();
  ChordField field;
  // The focused box decides the field; a key pressed while focus is elsewhere is dropped.
  if (focus == GetDlgItem(m_hWnd, IDC_HOTKEY_MAIN)) field = ChordField::Main;
  else if (focus == GetDlgItem(m_hWnd, IDC_HOTKEY_PICTURE)) field = ChordField::Picture;
  else return true;
  const HotkeyChord chord{modifiers, key};
  // E.g. Ctrl+C is refused, and so is Ctrl+Q in the main box while the picture box holds Ctrl+Q.
  if (ChordRefused(chord, field, m_chords)) {
    MessageBoxGbk(m_hWnd, ChordDisplayText(chord) + "已被系统占用，请您更换其它快捷键", "Zunpa提示!", MB_OK);
    return true;
  }
  (field == ChordField::Main ? m_chords.main : m_chords.picture) = chord;
  ::SetWindowTextW(focus, Wide(ChordDisplayText(chord)).c_str());
  // Marks the edit, so OK saves it and a close without OK asks.
  m_bChanged = true;
  return true;
}

bool CHotKeySetDlg::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_COMMAND:
      switch (LOWORD(e.wParam)) {
        case IDC_HOTKEY_DEFAULT: OnRestoreDefaults(); return true;
        case IDC_HOTKEY_OK: OnOk(); return true;
        case IDC_HOTKEY_HELP: OpenUrlInIE(g_strUrlHelp); return true;
        default: return CDialog::OnMessage(e);
      }
    case WM_DESTROY: OnDestroy(); return false;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      // Default handling runs first; an activation then keeps this dialog the active window.
      e.result = Default(e);
      if (LOWORD(e.wParam) != 0) SetActiveWindow(m_hWnd);
      return true;
    default:
      return CDialog::OnMessage(e);
  }
}

// Defaults show in the boxes at once but reach the profile only when saved.
void CHotKeySetDlg::OnRestoreDefaults() {
  m_chords = {kDefaultMainChord, kDefaultPictureChord};
  ShowChords();
  m_bChanged = true;
}

void CHotKeySetDlg::Save() { WriteHotkeyChords(AppHotkeyProfile(), m_chords); }

// Saves only on a change and clears the flag, so OnDestroy does not ask again.
void CHotKeySetDlg::OnOk() {
  if (m_bChanged) {
    Save();
    m_bChanged = false;
  }
  // Ends with IDCANCEL even after saving; after DoModal returns, the caller registers the hotkeys
  // again from the profile.
  EndDialog(IDCANCEL);
}

void CHotKeySetDlg::OnDestroy() {
  if (!m_bChanged) return;
  // A close without OK asks once, and either answer clears the flag.
  if (MessageBoxGbk(AfxGetMainWndHandle(), "设置发生改变是否保存?", "快捷健设置", MB_YESNO) == IDYES) Save();
  m_bChanged = false;
}
