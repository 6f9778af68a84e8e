// The About box: the product logo, name and version, a notice line and the
// web site as a link. The main window owns one and shows it modeless.
#pragma once

#include <windows.h>

#include "skin/win/zunpa_controls.h"
#include "win/wnd.h"

class CzunpaDlgAbout : public CDialog {
 public:
  CzunpaDlgAbout();
  ~CzunpaDlgAbout() override;

  // Creates the window on the first call, then shows and focuses it.
  void ShowAbout(CWnd* owner);

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  void DoDataExchange();
  void Place(int id, int x, int y);
  void PaintLogo(HDC dc);

  HBITMAP m_hLogo = nullptr;
  CzunpaLbl m_link;
};

// Controls of the About template.
enum : int {
  IDC_ABOUT_HIDDEN_EDIT = 1040,
  IDC_ABOUT_VERSION = 1041,
  IDC_ABOUT_NOTICE = 1042,
  IDC_ABOUT_LINK = 1043,
  IDC_ABOUT_LINE = 1044,
};
