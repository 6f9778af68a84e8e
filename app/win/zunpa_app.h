// The application object of the main program.
#pragma once

#include <windows.h>

#include <string>

#include "taglib/tag_index.h"
#include "skin/win/skin_paint.h"
#include "win/afx.h"

class CzunpaApp : public CWinApp {
 public:
  CzunpaApp();
  ~CzunpaApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  BOOL InitConfig();
  // Loads both tag libraries; failure bits: 1 picture chat, 2 picture gift
  // (kept in m_nFailedLibraries).
  int InitTagLibraries();
  // Starts the updater (failure bits of InitTagLibraries: a repair run that is
  // waited for); FALSE ends the program, which happens when neither library
  // loads after the repair. One that still fails leaves its channel telling
  // the user that it needs repair; the next start repairs it again.
  // Without a repair run the updater is started later, by LaunchPendingUpdater
  // once the bar is shown, so that the two start-ups do not compete.
  BOOL StartUpdater(int failedLibraries);
  void LaunchPendingUpdater();
  // OLE on the program's thread, once: the windows the bar opens host the
  // browser control and read panel pictures; they call it before they are made.
  void InitOle();
  // How InitTagLibraries loads one library (TagIndex::Load; tests count the attempts).
  using LibraryLoader = int (*)(taglib::TagIndex& library, const std::string& tag, const std::string& tem);
  LibraryLoader m_loadLibrary;

  taglib::TagIndex m_tagIndexChat;  // picture chat library (bin\\GT)
  taglib::TagIndex m_tagIndexGift;  // picture gift library (bin\\GP)
  int m_nFailedLibraries = 0;       // of the last InitTagLibraries

 private:
  ULONG_PTR m_gdiplusToken = 0;
  HANDLE m_hInstanceMutex = nullptr;
  bool m_oleInitialized = false;
  std::string m_strPendingUpdaterArguments;  // empty: no updater waits to be started
};

CzunpaApp& TheApp();

// user32, whose layered-window entry points the application object resolves (skin/win/skin_paint.h).
extern HMODULE g_hUser32;
