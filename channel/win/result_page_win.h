// The platform half of a panel's result page refresh: the page file, the
// existence checks and the refresh failure box. The panel adds the page view
// (WaitBrowserIdle, Navigate) and its input box.
#pragma once

#include <windows.h>

#include "channel/result_page.h"

class WinResultPageHost : public ResultPageHost {
 public:
  explicit WinResultPageHost(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }

  bool FileExists(const std::string& path) override;
  bool WritePage(const std::string& path, const std::string& bytes) override;
  // Caption "Zunpa", OK, warning icon, owned by the panel.
  void ShowRefreshFailureBox(const std::string& text) override;

 private:
  HWND owner_;
};
