// The picture hotkey: the sentence typed in the foreground chat window goes
// through the picture chat channel, and its picture is pasted back in its place.
#include <windows.h>

#include <iterator>

#include "common/log.h"
#include "im/win/clipboard_snapshot.h"
#include "im/win/wnd_help.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "service/sentence_check.h"

void CzunpaDlg::OnPictureHotkey() {
  if (m_nMode != kModeNone && m_nMode != kModeChat) return;  // (the busy flag is not left set)
  m_bHotkeyBusy = true;
  // Taking the sentence and copying the picture go through the clipboard:
  // what the user had there comes back unless a picture was pasted.
  ClipboardSnapshot clipboard;
  const bool kept = clipboard.Take();
  bool pasted = false;
  try {
    std::string text = CWndHelp().GetChatText();
    if (!TrimSentence(text).empty()) {  // blanks only ask for nothing (not even the channel)
      // Our windows come to the front without taking the activation: keystrokes
      // the chat window has not taken yet would be lost (or reach our windows),
      // and the picture goes back into the chat window anyway.
      if (!IsWindowVisible()) {
        BringWindowToFront(m_hWnd, false);
        OnMenutrayTowindow();
        m_bShownByHotkey = true;
      }
      pasted = PictureFromChatText(text);
    }
  } catch (...) {
    WriteLog("热键贴图失败!");
  }
  if (kept && !pasted) clipboard.Restore(m_hWnd);
  m_bHotkeyBusy = false;
}

bool CzunpaDlg::PictureFromChatText(const std::string& text) {
  OwnedWindow(kModeChat);
  if (m_nMode == kModeNone) {
    ToggleChannel(kModeChat, false);
    SendMessage(WM_ZUNPA_MODE, kModeChat, 0);
  }
  CzunpaDlgChnnlFunc& panel = m_dlgChat.m_dlgFunc;
  const HWND front[] = {m_hWnd, m_dlgChat.m_hWnd, panel.m_hWnd};
  for (HWND window : front) BringWindowToFront(window, false);
  bool pasted = panel.TextToImage(text);
  // Windows closed or sent to the tray meanwhile stay so.
  for (auto it = std::rbegin(front); it != std::rend(front); ++it)
    ::SetWindowPos(*it, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return pasted;
}
