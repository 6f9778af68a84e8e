// The progress window of a forced update (dialog 102) and the About box (dialog 100).
#pragma once

#include <windows.h>

#include "win/wnd.h"

class CUpdater;

inline constexpr UINT IDD_ZUNPAUPDATE_DIALOG = 102;
inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDR_UPDATE_MAINFRAME = 128;
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDM_ABOUTBOX = 0x0010;  // system menu command
inline constexpr int IDC_UPDATE_PROGRESS = 1000;
inline constexpr int IDC_UPDATE_STATUS = 1001;

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};

class CzunpaUpdateDlg : public CDialog {
 public:
  explicit CzunpaUpdateDlg(CUpdater& engine) : CDialog(IDD_ZUNPAUPDATE_DIALOG), m_engine(engine) {}
  ~CzunpaUpdateDlg() override;

  BOOL OnInitDialog() override;
  bool OnMessage(WndEvent& e) override;
  // Neither Enter nor Escape ends the window while its worker runs.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  void OnClose();

  CUpdater& m_engine;
  HANDLE m_hThread = nullptr;  // the download worker
};
