// The page view's dialog of a channel panel: a child of the panel over its
// `web` rectangle, holding the page view (CWeb_show) over its whole client
// area. Its filter turns right clicks and keys inside the view into the
// panel's commands.
#pragma once

#include <windows.h>

#include "channel/win/web_show.h"
#include "win/wnd.h"

class CzunpaDlgChnnlWeb : public CDialog {
 public:
  CzunpaDlgChnnlWeb();

  CWeb_show m_web;
  UINT m_nSwallow = 0;   // a message number the filter swallows (0: none)
  bool m_bNotify = true; // tell the main window when the channel is closed from here

 protected:
  BOOL OnInitDialog() override;
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  HWND Panel() const { return ::GetParent(m_hWnd); }
};
