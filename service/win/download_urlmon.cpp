// Picture downloads on Windows: URLDownloadToFile with a progress object that
// aborts the download once its time limit has passed or it is cancelled.
#include <windows.h>
#include <urlmon.h>

#include "win/afx.h"
#include "common/syserror.h"
#include "service/http.h"
#include "service/win/bind_callback.h"

bool DownloadToFile(const std::string& address, const std::string& file, unsigned limitMs, std::string& error,
                    const std::atomic<bool>* cancel) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring path = Wide(file);
  CBindCallback callback(limitMs, nullptr, 0, cancel);
  HRESULT hr = URLDownloadToFileW(nullptr, Wide(address).c_str(), path.c_str(), 0, &callback);
  if (FAILED(hr)) {
    error = ErrorText(static_cast<unsigned long>(hr));
    if (error.empty()) error = "URLDownloadToFile " + std::to_string(static_cast<unsigned long>(hr));
    DeleteFileW(path.c_str());  // an aborted download leaves its partial file
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return SUCCEEDED(hr);
}
