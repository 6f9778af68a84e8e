// The page view in place of the browser control: a child window that shows a
// result page (page_painter.h). It keeps the browser wrapper's name and the
// members the panel uses: Navigate, ReadyState and Busy. Reading the page is
// done within Navigate, so the view is never busy. It shows no context menu
// and takes the focus on a click, so that keys reach its dialog's filter
// (TranslatePageViewMessage), which turns them into the panel's commands.
#pragma once

#include <windows.h>

#include <string>

#include "channel/win/page_painter.h"

class CWeb_show {
 public:
  CWeb_show() = default;
  ~CWeb_show();
  CWeb_show(const CWeb_show&) = delete;
  CWeb_show& operator=(const CWeb_show&) = delete;

  // The child window (control id `id`) at `rect` of the parent's client area.
  bool Create(HWND parent, const RECT& rect, UINT id);
  HWND GetSafeHwnd() const { return hwnd_; }

  // Shows the page: a path or a "file:///" address of a result page. A page
  // that cannot be read leaves the view white.
  void Navigate(const std::string& url);
  // Shows a page from its text (one that could not be written to a file).
  void ShowPageText(const std::string& page);
  long GetReadyState() const { return 4; }  // complete
  bool GetBusy() const { return false; }

  const PagePainter& Painter() const { return painter_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void ScheduleFrame();
  void Shown();  // a new page: animation and repaint

  HWND hwnd_ = nullptr;
  PagePainter painter_;
};

// The view's ready state once it is complete and not busy, or the last one
// read after 5 s; the thread's messages are handled meanwhile.
int WaitBrowserIdle(const CWeb_show& view);

// What the page view's dialog does with a message before the view sees it.
struct PageViewAction {
  enum Kind {
    PassOn,       // the dialog's default filtering
    Swallow,      // nothing
    PostToPanel,  // give the panel the focus, post `message` to it
    CloseFrame,   // WM_CLOSE to the channel frame, then WM_USER+2 to the main window
  } kind = PassOn;
  UINT message = 0;
};

// The filter of the page view's dialog: the swallowed message (0 for none),
// right clicks (the picture menu, WM_USER+6), Ctrl+C, Ctrl+S and Ctrl+E
// (WM_USER+7, +8, +9), every other key swallowed, SC_CLOSE.
PageViewAction TranslatePageViewMessage(UINT message, WPARAM wParam, UINT swallowed, bool ctrlHeld);
