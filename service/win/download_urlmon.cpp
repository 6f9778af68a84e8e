// Picture downloads on Windows: URLDownloadToFile with a progress object that
// aborts the download once its time limit has passed or it is cancelled. The
// download runs on a thread of its own, so that the limit and the stop hold
// even when a server stalls and the progress object hears nothing: the caller
// then gives up on it, and the abandoned download removes its file when it ends.
#include <windows.h>
#include <process.h>
#include <urlmon.h>

#include <memory>

#include "win/afx.h"
#include "common/syserror.h"
#include "service/http.h"
#include "service/win/bind_callback.h"

namespace {

constexpr DWORD kStopLookMs = 20;  // how often the caller looks at its stop switch

struct Transfer {
  std::wstring address, path;
  unsigned limitMs = INFINITE;
  std::atomic<bool> abandoned{false};
  HRESULT result = E_FAIL;
};

unsigned __stdcall RunTransfer(void* parameter) {
  std::unique_ptr<std::shared_ptr<Transfer>> owned(static_cast<std::shared_ptr<Transfer>*>(parameter));
  Transfer& t = **owned;
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CBindCallback callback(t.limitMs, nullptr, 0, &t.abandoned);
  t.result = URLDownloadToFileW(nullptr, t.address.c_str(), t.path.c_str(), 0, &callback);
  // An aborted download leaves its partial file; nobody waits for an abandoned one.
  if (FAILED(t.result) || t.abandoned) DeleteFileW(t.path.c_str());
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace

bool DownloadToFile(const std::string& address, const std::string& file, unsigned limitMs, std::string& error,
                    const std::atomic<bool>* cancel) {
  auto transfer = std::make_shared<Transfer>();
  transfer->address = Wide(address);
  transfer->path = Wide(file);
  transfer->limitMs = limitMs;
  auto* handed = new std::shared_ptr<Transfer>(transfer);
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunTransfer, handed, 0, nullptr));
  if (!thread) {
    delete handed;
    error = LastErrorText();
    return false;
  }
  const ULONGLONG begin = GetTickCount64();
  bool ended = false;
  for (;;) {
    if (WaitForSingleObject(thread, kStopLookMs) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (cancel && *cancel) {
      error = "the download was cancelled";
      break;
    }
    if (limitMs != INFINITE && GetTickCount64() - begin > limitMs) {
      error = "the download took longer than its time limit";
      break;
    }
  }
  CloseHandle(thread);
  if (!ended) {
    transfer->abandoned = true;
    DeleteFileW(transfer->path.c_str());  // (while still open, the transfer removes it when it ends)
    return false;
  }
  if (FAILED(transfer->result)) {
    error = ErrorText(static_cast<unsigned long>(transfer->result));
    if (error.empty()) error = "URLDownloadToFile " + std::to_string(static_cast<unsigned long>(transfer->result));
    return false;
  }
  return true;
}
