// The forced update's progress window: its worker downloads and installs, then
// sends WM_CLOSE, and the window shows the result and restarts the main program.
#include "updater/win/update_dlg.h"

#include <shellapi.h>
#include <shlwapi.h>

#include "updater/update_results.h"
#include "updater/win/update_app.h"
#include "updater/win/updater_engine.h"

CzunpaUpdateDlg::~CzunpaUpdateDlg() {
  if (!m_hThread) return;
  // The window closes only on the worker's own WM_CLOSE: the worker is only
  // returning from it. It is never cut off while it puts files in place.
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
}

BOOL CzunpaUpdateDlg::OnInitDialog() {
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    wchar_t about[64] = {};
    LoadStringW(AfxGetInstanceHandle(), IDS_ABOUTBOX, about, 64);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  HICON icon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_UPDATE_MAINFRAME));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  m_engine.SetDialogUpdater();
  m_hThread = CreateThread(nullptr, 0, CUpdater::DownloadThread, m_hWnd, 0, nullptr);
  return TRUE;
}

bool CzunpaUpdateDlg::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_SYSCOMMAND:
      if ((e.wParam & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return true;
      }
      return (e.wParam & 0xFFF0) == SC_CLOSE;  // the user cannot close the window while it works
    case WM_CLOSE:
      // Only the worker's, once it is done: a WM_CLOSE sent from outside while
      // files are written would show the result and restart too early.
      if (m_engine.m_bWorkerDone) OnClose();
      return true;
    default:
      return CDialog::OnMessage(e);
  }
}

void CzunpaUpdateDlg::OnClose() {
  const std::string mode = m_engine.m_strMode;
  bool restartFirst = RestartBeforeResult(mode);
  if (restartFirst) m_engine.RestartMainProgram();
  int flags = m_engine.InstalledFlags();
  if (const char* result = ForcedUpdateResult(mode, flags)) {
    UpdaterBox(result);
    std::string readMe = m_engine.m_strAppFolder + "ReadMe.txt";
    if (mode[0] == '2' && (flags & kMainCurrent) && PathFileExistsW(Wide(readMe).c_str()))
      StartForUser("NOTEPAD.EXE", "\"" + readMe + "\"", "");
  }
  if (!restartFirst) m_engine.RestartMainProgram();
  EndDialog(IDCANCEL);
}
