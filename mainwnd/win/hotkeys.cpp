// The main window's two global hotkeys: registration, reception, the
// main-window toggle and the settings dialog.
#include <windows.h>

#include "common/log.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "win/afx.h"

using namespace zunpa;

namespace {
constexpr LPARAM kMainHotkey = 0, kPictureHotkey = 1;
}  // namespace

void BringWindowToFront(HWND window, bool activate) {
  const UINT flags = activate ? kFrontFlags : kFrontFlags | SWP_NOACTIVATE;
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, flags);
  ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
}

void CzunpaDlg::RegisterHotkeys() {
  m_hotkeys = ReadHotkeyChords(AppHotkeyProfile());
  UnregisterHotkeys();
  // The main-window chord goes under the picture atom's identifier and the other way round:
  // the identifiers only pair registration with unregistration.
  if (!RegisterHotKey(m_hWnd, m_nMainKeyId, m_hotkeys.main.modifiers, m_hotkeys.main.key))
    MessageBoxGbk(m_hWnd, "热键注册发生冲突", "Zunpa", MB_OK);
  if (!RegisterHotKey(m_hWnd, m_nPictureKeyId, m_hotkeys.picture.modifiers, m_hotkeys.picture.key))
    MessageBoxGbk(m_hWnd, "热键注册发生冲突", "Zunpa", MB_OK);
}

void CzunpaDlg::UnregisterHotkeys() {
  UnregisterHotKey(m_hWnd, m_nMainKeyId);
  UnregisterHotKey(m_hWnd, m_nPictureKeyId);
}

void CzunpaDlg::OnHotKey(UINT modifiers, UINT key) {
  if (!m_bHotkeysEnabled) return;
  const HotkeyChord pressed{modifiers, key};
  if (pressed == m_hotkeys.main) {
    PostMessage(WM_ZUNPA_HOTKEY_POSTED, 1, kMainHotkey);
  } else if (pressed == m_hotkeys.picture) {
    if (m_nMode == kModeGift && m_hGiftFrame) {
      ::SendMessageW(m_hGiftFrame, WM_CLOSE, 0, 0);
      SendMessage(WM_ZUNPA_MODE, kModeNone, 0);
    }
    if (m_nMode == kModeRing) {
      if (m_hRingWindow) ::SendMessageW(m_hRingWindow, WM_CLOSE, 0, 0);
      SendMessage(WM_ZUNPA_MODE, kModeNone, 0);
    }
    PostMessage(WM_ZUNPA_HOTKEY_POSTED, 1, kPictureHotkey);
  }
}

void CzunpaDlg::ToggleByHotkey() {
  if (m_bShownByHotkey) {
    ToTray();
    m_bShownByHotkey = false;
    return;
  }
  BringWindowToFront(m_hWnd);
  OnMenutrayTowindow();
  m_bShownByHotkey = true;
}

// WM_USER+10, taken from the queue by the main loop or by a wait that handles
// messages (the picture hotkey's own): the settings dialog holds the hotkeys
// back, the skin selection and a picture hotkey being handled the picture hotkey.
void CzunpaDlg::OnHotkeyPosted(WPARAM wParam, LPARAM lParam) {
  if (wParam != 1 || m_hotKeySetDlg.m_hWnd) return;
  if (lParam == kMainHotkey) return ToggleByHotkey();
  if ((m_hSkinWindow && ::IsWindowVisible(m_hSkinWindow)) || m_bHotkeyBusy) return;
  OnPictureHotkey();
}

void CzunpaDlg::OpenHotkeySettings() {
  OnInputReady(false);
  m_hotKeySetDlg.DoModal();
  OnInputReady(true);
  RegisterHotkeys();  // the profile is read again: saved chords work at once
}

void CzunpaDlg::OnCloseHotkeySettings() {
  if (m_hotKeySetDlg.IsWindowVisible()) m_hotKeySetDlg.EndDialog(0);
}
