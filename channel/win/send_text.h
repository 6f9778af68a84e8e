// SendText of a channel panel (window thread): checks the sentence, refuses
// with a message box or disables the controls, shows the waiting page and
// starts the request worker.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "channel/win/request_worker.h"

// What SendText reads and changes on its panel.
struct SendTextPanel {
  HWND panel = nullptr;  // owner of the boxes; takes the focus once a request runs
  Channel channel = TUYU;
  WorkerWindows windows;  // the input box and the buttons
  std::string* hint = nullptr;  // the input box's prompt; emptied once a real sentence goes
  bool refreshing = false;      // the result page is being rewritten
  // The replace-text dialog's sentence while a replace-text request is made,
  // else null (the sentence comes from the input box).
  const std::string* replaceText = nullptr;
  // Sets the panel's state to Loading and rewrites its result page.
  std::function<void()> showLoading;
  // Sets the panel's state to Failed and rewrites its result page (the error picture).
  std::function<void()> showFailure;
  // The refusal boxes ("Zunpa"); a message box owned by the panel by default.
  std::function<void(const std::string& text, UINT icon)> box;
};

// True when a request was started.
bool SendText(RequestWorker& worker, SendTextPanel& panel);
