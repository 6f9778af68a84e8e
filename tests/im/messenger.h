// A stand-in messenger for the tests: the fixture program copied under a
// messenger's process name, showing one kind of chat window with a sentence
// typed in its input, and recording what that input receives.
#pragma once

#include <windows.h>

#include <string>

namespace imtest {

class Messenger {
 public:
  // kind: the chat window kind to show; title: empty for the kind's usual title.
  Messenger(const wchar_t* processName, int kind, const std::wstring& sentence, const std::wstring& title = L"");
  ~Messenger();
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  HWND Top() const { return top_; }
  // What the chat window's input received, one line each (ASCII).
  std::string Record() const;
  // Keystrokes arrive after their sender has gone on: the record once it holds `line` (or after 2 s).
  std::string RecordOnce(const char* line) const;
  // Makes the chat window the foreground window; false when it did not become it within 10 s.
  bool BringToFront() const;

 private:
  HWND FindTop() const;
  PROCESS_INFORMATION pi_ = {};
  std::wstring record_;
  HWND top_ = nullptr;
};

}  // namespace imtest
