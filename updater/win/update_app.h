// The updater program: its application object does the whole run in
// InitInstance (command line, checks, the update mode and what follows from
// it); the progress window of a forced update is CzunpaUpdateDlg.
#pragma once

#include <windows.h>

#include <string>

#include "updater/win/updater_engine.h"
#include "win/afx.h"

inline constexpr char kUpdaterCaption[] = "Zunpa升级";
// Thread message to the main program: new tag libraries are installed.
inline constexpr UINT WM_ZUNPA_LIBRARIES_INSTALLED = WM_USER + 13;

class CzunpaUpdateApp : public CWinApp {
 public:
  CzunpaUpdateApp();
  ~CzunpaUpdateApp() override;

  BOOL InitInstance() override;  // always FALSE: the process ends when it returns

  // Closing the main program: WM_QUIT to its thread and a wait for its process.
  // 0 when it ended, -1 when it could not be opened, else the failed wait's code.
  int CloseMainProgram();
  // Looks for the running main program of this run (the process that started
  // the updater, or the program folder's "zunpa.exe" in this session) and sets
  // the main-program-running flag; with terminate, also ends it.
  void FindMainProgram(bool terminate);

  // Update server hosts (settings; the test build of the program passes its own).
  std::string m_strUpdateServer = CUpdater::ZunpaUpdateServer();
  std::string m_strTestServer = CUpdater::ZunpaTestServer();
  // How long a main program gets to end after WM_QUIT before it is terminated.
  DWORD m_dwCloseMainWaitMs = 10000;

  // From the command line.
  long m_nMainPid = 0;
  long m_nMainTid = 0;
  std::string m_strUp;

  CUpdater m_engine;

 private:
  void RunUpdate();
  // CloseMainProgram, then termination by name when it did not end; once per run.
  void CloseMainOnce();
  bool AskRestart();

  HANDLE m_hMutex = nullptr;
};

CzunpaUpdateApp& TheUpdateApp();
// A message box of the updater (no owner, caption "Zunpa升级").
int UpdaterBox(const std::string& text, UINT type = MB_OK);
