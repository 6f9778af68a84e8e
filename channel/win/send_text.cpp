#include "channel/win/send_text.h"

#include "common/log.h"
#include "common/syserror.h"
#include "win/afx.h"

namespace {

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return Narrow(text);
}

void Show(HWND window, bool show) {
  if (window) ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

void Enable(HWND window, bool enable) {
  if (window) EnableWindow(window, enable);
}

constexpr char kBusyText[] = "上一句还在处理中，请稍等！";

UINT RefusalIcon(SendRefusal refusal) {
  return refusal == SendRefusal::Empty ? MB_ICONWARNING : MB_ICONINFORMATION;
}

}  // namespace

bool SendText(RequestWorker& worker, SendTextPanel& p) {
  const WorkerWindows& w = p.windows;
  auto box = [&](const std::string& text, UINT icon) {
    if (p.box) p.box(text, icon);
    else MessageBoxGbk(p.panel, text, "Zunpa", MB_OK | icon);
  };
  if (p.refreshing) return false;
  if (worker.Busy()) {
    // A stopped request that has not ended yet holds the panel: say so
    // (while a request runs normally its controls are disabled).
    if (worker.Stopped()) box(kBusyText, MB_ICONINFORMATION);
    return false;
  }
  bool loading = false;  // the waiting page shows
  try {
    std::string sentence = p.replaceText ? *p.replaceText : (w.input ? WindowText(w.input) : std::string());
    std::string hint = p.hint ? *p.hint : std::string();
    SendRefusal refusal = CheckSentence(worker.Gate(), GetTickCount64(), sentence, hint);
    // The request starts first: the panel's controls change and the waiting
    // page is written while it runs (its end is told by a sent message,
    // handled once this has returned).
    bool started = false;
    if (refusal == SendRefusal::None) {
      loading = true;
      started = worker.Start(sentence);
    }
    if (refusal != SendRefusal::TooFast) {
      Show(w.copy, true);
      if (p.channel == LIWU) Show(w.replace, true);
      if (w.input) SetWindowTextW(w.input, Wide(sentence).c_str());
    }
    if (refusal != SendRefusal::None) {
      box(RefusalText(refusal, p.channel), RefusalIcon(refusal));
      if (refusal == SendRefusal::Prompt) {
        if (p.hint) p.hint->clear();
        if (w.input) SetWindowTextW(w.input, L"");
      }
    } else {
      if (p.hint) p.hint->clear();
      Enable(w.copy, false);
      if (p.channel == LIWU) Enable(w.replace, false);
      Enable(w.save, false);
      Enable(w.input, false);
      Enable(w.send, false);
      if (p.showLoading) p.showLoading();
      if (started) {
        if (p.panel) SetFocus(p.panel);
        return true;
      }
    }
  } catch (...) {
    WriteLog(Fmt("SendText %s", LastErrorText().c_str()));
  }
  if (loading) {  // no request runs after all: the error picture, and the panel usable again
    Enable(w.input, true);
    Enable(w.send, true);
    try {
      if (p.showFailure) p.showFailure();
    } catch (...) {
      WriteLog(Fmt("SendText %s", LastErrorText().c_str()));
    }
  }
  if (w.input) SendMessageW(w.input, kMsgInputFocus, static_cast<WPARAM>(-1), static_cast<LPARAM>(-1));
  worker.Request().SetReuse(false);
  return false;
}
