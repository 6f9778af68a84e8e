// The picture hotkey: the sentence typed in the foreground chat window goes
// through the picture chat channel, and its picture is pasted back in its place.
#include <windows.h>

#include <iterator>

#include "common/log.h"
#include "im/win/wnd_help.h"
#include "mainwnd/win/zunpa_dlg.h"

BOOL CzunpaDlg::OnPictureHotkey(MSG* msg) {
  if (m_nMode != kModeNone && m_nMode != kModeChat) return TRUE;  // (the busy flag is not left set)
  m_bHotkeyBusy = true;
  try {
    std::string text = CWndHelp().GetChatText();
    if (text.empty()) {
      m_bHotkeyBusy = false;
      return CSkinFrame::PreTranslateMessage(msg);
    }
    if (!IsWindowVisible()) {
      BringWindowToFront(m_hWnd);
      OnMenutrayTowindow();
      m_bShownByHotkey = true;
    }
    PictureFromChatText(text);
  } catch (...) {
    WriteLog("热键贴图失败!");
  }
  m_bHotkeyBusy = false;
  return TRUE;
}

bool CzunpaDlg::PictureFromChatText(const std::string& text) {
  CreateOwnedWindows();
  if (m_nMode == kModeNone) {
    ToggleChannel(kModeChat, false);
    SendMessage(WM_ZUNPA_MODE, kModeChat, 0);
  }
  CzunpaDlgChnnlFunc& panel = m_dlgChat.m_dlgFunc;
  const HWND front[] = {m_hWnd, m_dlgChat.m_hWnd, panel.m_hWnd};
  for (HWND window : front) BringWindowToFront(window);
  bool pasted = panel.TextToImage(text);
  for (auto it = std::rbegin(front); it != std::rend(front); ++it)
    ::SetWindowPos(*it, HWND_NOTOPMOST, 0, 0, 0, 0, kFrontFlags);
  return pasted;
}
