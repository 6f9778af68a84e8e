// Our thin stand-in for the parts of the class library that the programs use:
// the application object with its registry profile, GBK <-> UTF-16 helpers for
// calling the W functions, and message boxes with GBK texts.
#pragma once

#include <windows.h>

#include <string>

// GBK text to UTF-16 for the W functions, and back.
std::wstring Wide(const std::string& gbk);
std::string Narrow(const wchar_t* text);
inline std::string Narrow(const std::wstring& text) { return Narrow(text.c_str()); }

// MessageBoxW with GBK texts.
int MessageBoxGbk(HWND owner, const std::string& text, const std::string& caption, UINT type);

class CWnd;

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();

  virtual BOOL InitInstance();
  virtual int ExitInstance();

  // Registry profile: HKEY_CURRENT_USER\Software\<key>\<profile name>\<section>.
  void SetRegistryKey(const char* key);
  std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = "");
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
  BOOL WriteProfileInt(const char* section, const char* entry, int value);

  HINSTANCE m_hInstance = nullptr;
  std::string m_strCmdLine;      // arguments after the program name (GBK)
  std::string m_strProfileName;  // the program file's base name
  std::string m_strRegistryKey;
  CWnd* m_pMainWnd = nullptr;    // the main window while it runs
};

CWinApp* AfxGetApp();
HWND AfxGetMainWndHandle();

// Runs the application object: InitInstance, then ExitInstance; the exit code.
int AfxWinMain(HINSTANCE instance, const wchar_t* commandLine);
