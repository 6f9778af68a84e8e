// The picture hotkey's part in the picture chat panel: the chat sentence is
// sent as if typed, the panel waits for its worker while messages go on, and
// the picture is copied and pasted back into the chat window.
#include <shlwapi.h>

#include "channel/win/picture_clipboard.h"
#include "channel/win/zunpa_dlg_chnnl_func.h"
#include "common/log.h"
#include "common/syserror.h"
#include "im/win/wnd_help.h"
#include "service/sentence_check.h"
#include "win/afx.h"
#include "win/msg_wait.h"

namespace {

constexpr std::size_t kHotkeyTextUnits = 15;  // UTF-16 units of a sentence taken by the hotkey

}  // namespace

bool CzunpaDlgChnnlFunc::TextToImage(std::string text) {
  HANDLE worker = nullptr;
  auto fail = [&] {
    if (worker) CloseHandle(worker);
    m_bHotkey = false;
    return false;
  };
  try {
    if (!::IsWindowEnabled(m_edtInput.m_hWnd)) return false;  // a request is running
    // Blanks only ask for nothing: the input box may still hold the sentence
    // of an earlier press, and its picture must not replace what the user selected.
    text = TrimSentence(text);
    if (text.empty()) return false;
    m_edtInput.SetWindowText(Narrow(Wide(text).substr(0, kHotkeyTextUnits)));
    const std::string sentence = InputText();
    if (sentence.empty()) return false;
    const bool started = SendText();
    m_bHotkey = true;
    // Our own handle of the worker: closing the panel meanwhile stops the worker and drops its handle.
    if (!started || !DuplicateHandle(GetCurrentProcess(), Worker().Thread(), GetCurrentProcess(), &worker, SYNCHRONIZE,
                                     FALSE, 0))
      return fail();
    if (WaitDispatching(worker, INFINITE, true) == WaitResult::Quit) {
      PostQuitMessage(0);  // the program is asked to end: its own loop ends it
      return fail();
    }
    CloseHandle(worker);
    worker = nullptr;
    m_edtInput.SetWindowText(sentence);
    const std::vector<std::string>& files = Worker().Request().DownloadedFiles();
    if (State() != Done || files.empty() || Worker().Request().DownloadedAddresses().empty()) {
      WriteLog("热键:下载图片失败!");
      return fail();
    }
    if (!PathFileExistsW(Wide(files[0]).c_str())) {
      WriteLog("热键:PathFileExists下载图片失败!");
      return fail();
    }
    m_strPicture = files[0];
    CopyImage(m_hWnd, files);
    const bool pasted = CWndHelp().PastePicture();  // silent when no chat window takes it
    m_bHotkey = false;
    return pasted;
  } catch (...) {
    WriteLog(LastErrorText() + "TextToImage失败!");
    return fail();
  }
}
