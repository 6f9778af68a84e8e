// The application object of the main program.
#pragma once

#include <windows.h>

#include "taglib/tag_index.h"
#include "win/afx.h"

class CzunpaApp : public CWinApp {
 public:
  CzunpaApp();
  ~CzunpaApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  BOOL InitConfig();
  // Loads both tag libraries; failure bits: 1 picture chat, 2 picture gift.
  int InitTagLibraries();
  // How InitTagLibraries loads one library (TagIndex::Load; tests count the attempts).
  using LibraryLoader = int (*)(taglib::TagIndex& library, const std::string& tag, const std::string& tem);
  LibraryLoader m_loadLibrary;

  taglib::TagIndex m_tagIndexChat;  // picture chat library (bin\\GT)
  taglib::TagIndex m_tagIndexGift;  // picture gift library (bin\\GP)

 private:
  ULONG_PTR m_gdiplusToken = 0;
  HANDLE m_hInstanceMutex = nullptr;
  bool m_oleInitialized = false;
};

CzunpaApp& TheApp();

// user32 entry points resolved at start (null when missing).
using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
using GetWindowLongAFn = LONG(WINAPI*)(HWND, int);
using SetWindowLongAFn = LONG(WINAPI*)(HWND, int, LONG);
extern HMODULE g_hUser32;
extern UpdateLayeredWindowFn g_pfnUpdateLayeredWindow;
extern SetLayeredWindowAttributesFn g_pfnSetLayeredWindowAttributes;
extern GetWindowLongAFn g_pfnGetWindowLongA;
extern SetWindowLongAFn g_pfnSetWindowLongA;
