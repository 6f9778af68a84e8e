// The main window's tray icon, its menus and their commands.
#include <windows.h>

#include "app/globals.h"
#include "app/win/config.h"
#include "common/log.h"
#include "common/syserror.h"
#include "mainwnd/win/autostart.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "res/resource.h"
#include "win/afx.h"

namespace {
// Every tray call names the icon by this id and the window, so NIM_ADD and NIM_DELETE meet the
// same icon; OnShowTask also ignores notifications carrying another id.
constexpr UINT kTrayIconId = 128;
constexpr UINT kTrayExit = 2;  // "退出" of the tray menu: ends the dialog like Cancel
}  // namespace

// Builds the one record used both to add and to delete the icon; NIF_MESSAGE makes the shell send
// mouse events as WM_ZUNPA_TRAY, which OnMessage hands to OnShowTask with the id as wParam and the
// mouse message as lParam.
NOTIFYICONDATAW CzunpaDlg::TrayData() const {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = m_hWnd;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_ZUNPA_TRAY;
  data.hIcon = m_hSmallIcon;
  // lstrcpynW cuts the tip to the buffer's size, terminator included.
  lstrcpynW(data.szTip, L"Zunpa", ARRAYSIZE(data.szTip));
  return data;
}

void CzunpaDlg::RemoveTrayIcon() {
  NOTIFYICONDATAW data = TrayData();
  Shell_NotifyIconW(NIM_DELETE, &data);
}

void CzunpaDlg::ToTray() {
  try {
    NOTIFYICONDATAW data = TrayData();
    Shell_NotifyIconW(NIM_ADD, &data);
    ShowWindow(SW_HIDE);
    // m_nMode itself is kept, so restoring from the tray (WM_ZUNPA_REOPEN, then OnReopenChannel)
    // can reopen the channel that was showing; with no channel mode only the skin window is
    // closed.
    HWND channel = m_nMode == kModeChat ? m_hChatFrame : m_nMode == kModeGift ? m_hGiftFrame
                   : m_nMode == kModeRing ? m_hRingWindow : nullptr;
    if (channel) ::SendMessageW(channel, WM_CLOSE, 0, 0);
    if (m_hSkinWindow) ::SendMessageW(m_hSkinWindow, WM_CLOSE, 0, 0);
    m_bShownByHotkey = false;
  } catch (...) {
    WriteLog(Fmt("ToTray %s", LastErrorText().c_str()));
  }
}

// Returns 1 for another icon's id and 0 once the notification is taken.
LRESULT CzunpaDlg::OnShowTask(WPARAM id, LPARAM mouse) {
  if (id != kTrayIconId) return 1;
  try {
    switch (mouse) {
      case WM_LBUTTONDOWN:
        SetForegroundWindow(m_hWnd);
        break;
      case WM_LBUTTONDBLCLK:
        ShowWindow(SW_SHOW);
        // In silent mode the icon stays after the window comes back, and the right-click menu then
        // leaves out the restore item.
        if (!g_bSilent) RemoveTrayIcon();
        SetForegroundWindow(m_hWnd);
        SendMessage(WM_ZUNPA_REOPEN, 1, 0);
        m_bShownByHotkey = true;
        break;
      case WM_RBUTTONUP: {
        // In silent mode the menu waits until the windows are ready.
        if (g_bSilent && !m_bInputReady) break;
        HMENU menu = CreatePopupMenu();
        // Example: not silent gives both items; silent and hidden gives both; silent and visible
        // gives only the exit item.
        if (!g_bSilent || !IsWindowVisible()) AppendMenuW(menu, MF_STRING, ID_MENUTRAY_TOWINDOW, Wide("恢复").c_str());
        AppendMenuW(menu, MF_STRING, kTrayExit, Wide("退出").c_str());
        POINT cursor;
        GetCursorPos(&cursor);
        // The window must be in the foreground for the menu to close when the user clicks
        // elsewhere, and the posted WM_NULL lets the next opening of the menu work.
        SetForegroundWindow(m_hWnd);
        // Without TPM_RETURNCMD the chosen item comes back as WM_COMMAND, where OnCommand is tried
        // first and an unknown id, such as kTrayExit, goes on to CSkinFrame.
        TrackPopupMenu(menu, 0, cursor.x, cursor.y, 0, m_hWnd, nullptr);
        PostMessage(WM_NULL);
        DestroyMenu(menu);
        break;
      }
      default:
        break;
    }
  } catch (...) {
    WriteLog(Fmt("OnShowTask %s", LastErrorText().c_str()));
  }
  return 0;
}

// Does the same as a double click on the icon, but without forcing the foreground; OnPictureHotkey
// also calls it when the window is hidden.
void CzunpaDlg::OnMenutrayTowindow() {
  try {
    ShowWindow(SW_SHOW);
    if (!g_bSilent) RemoveTrayIcon();
    SendMessage(WM_ZUNPA_REOPEN, 1, 0);
  } catch (...) {
    WriteLog(Fmt("OnMenutrayTowindow %s", LastErrorText().c_str()));
  }
}

LRESULT CzunpaDlg::LoadMainMenu(POINT client) {
  try {
    if (!m_menu.SubMenu()) {  // made when first opened: its metrics cost the start a font
      // Example: a menu bar height of 20 gives separators of 10, and the total height starts at
      // 10.
      m_menu.m_nItemHeight = GetSystemMetrics(SM_CYMENU);
      m_menu.m_nSeparatorHeight = m_menu.m_nItemHeight / 2;
      m_menu.m_nTotalHeight = m_menu.m_nSeparatorHeight;
      m_menu.m_nItemWidth = 100;
      m_menu.Load(IDR_MENU_MAIN, g_bSilent ? 3 : 0);
    }
    // Colours are read at every opening, not only when the menu is first loaded.
    m_menu.ReadColours();
    RECT r = GetClientRect();
    // The menu opens only for a point inside the client area, and only once loading has produced a
    // submenu.
    if (PtInRect(&r, client) && m_menu.SubMenu()) {
      HMENU menu = m_menu.SubMenu();
      CheckMenuItem(menu, ID_MENU_AUTOSTART, MF_BYCOMMAND | (g_bAutoStart ? MF_CHECKED : MF_UNCHECKED));
      RECT w = GetWindowRect();
      int x, y;
      // The menu's place comes from the window rectangle and the menu's size through
      // MainMenuPlace, not from the click point.
      MainMenuPlace(m_skin, {w.left, w.top, w.right, w.bottom}, m_menu.m_nItemWidth, m_menu.m_nTotalHeight, x, y);
      TrackPopupMenu(menu, 0, x, y, 0, m_hWnd, nullptr);
    }
  } catch (...) {
    WriteLog(Fmt("LoadMainMenu %s", LastErrorText().c_str()));
  }
  return 1;
}

// Flips the flag before writing and flips it back when the write fails; the text follows the
// attempted state. Example: off, then adding fails, so "添加启动项失败!" is shown and the flag is off
// again.
void CzunpaDlg::ToggleAutoStart() {
  g_bAutoStart = !g_bAutoStart;
  bool ok = WriteAutoStart(g_bAutoStart);
  const char* text = g_bAutoStart ? (ok ? "添加启动项成功!" : "添加启动项失败!")
                                  : (ok ? "删除启动项成功!" : "删除启动项失败!");
  if (!ok) g_bAutoStart = !g_bAutoStart;
  MessageBoxGbk(m_hWnd, text, "Zunpa", MB_ICONINFORMATION);
}

// True for the menu ids handled here; false lets the caller pass the command on to CSkinFrame.
bool CzunpaDlg::OnCommand(UINT id) {
  switch (id) {
    case ID_MENU_PROMOTE: OpenUrlInIE(g_strUrlMore); return true;
    case ID_MENU_HOTKEY: OpenHotkeySettings(); return true;
    case ID_MENU_AUTOSTART: ToggleAutoStart(); return true;
    case ID_MENU_SKIN: OpenSkinSelection(); return true;
    case ID_MENU_SITE: OpenUrlInIE(g_strUrlProduct); return true;
    case ID_MENU_HELP: OpenUrlInIE(g_strUrlHelp); return true;
    case ID_MENU_ABOUT: m_dlgAbout.ShowAbout(this); return true;
    // Goes through OnClose, which ignores the close while input is not ready.
    case ID_MENU_EXIT: SendMessage(WM_CLOSE); return true;
    case ID_MENUTRAY_TOWINDOW: OnMenutrayTowindow(); return true;
    default: return false;
  }
}
