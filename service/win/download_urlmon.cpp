// Picture downloads on Windows: URLDownloadToFile with a progress object that
// aborts the download once its time limit has passed or it is cancelled.
#include <windows.h>
#include <urlmon.h>

#include "win/afx.h"
#include "common/syserror.h"
#include "service/http.h"

namespace {

// The download progress object: only OnProgress does something.
class CBindCallback : public IBindStatusCallback {
 public:
  CBindCallback(DWORD limitMs, const std::atomic<bool>* cancel)
      : begin_(GetTickCount()), limitMs_(limitMs), cancel_(cancel) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IBindStatusCallback) {
      *object = static_cast<IBindStatusCallback*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the caller's stack: counting is a formality.
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs_); }

  HRESULT STDMETHODCALLTYPE OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override {
    return GetTickCount() - begin_ > limitMs_ || (cancel_ && *cancel_) ? E_ABORT : S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

 private:
  DWORD begin_;
  DWORD limitMs_;
  const std::atomic<bool>* cancel_;
  LONG refs_ = 1;
};

}  // namespace

bool DownloadToFile(const std::string& address, const std::string& file, unsigned limitMs, std::string& error,
                    const std::atomic<bool>* cancel) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring path = Wide(file);
  CBindCallback callback(limitMs, cancel);
  HRESULT hr = URLDownloadToFileW(nullptr, Wide(address).c_str(), path.c_str(), 0, &callback);
  if (FAILED(hr)) {
    error = ErrorText(static_cast<unsigned long>(hr));
    if (error.empty()) error = "URLDownloadToFile " + std::to_string(static_cast<unsigned long>(hr));
    DeleteFileW(path.c_str());  // an aborted download leaves its partial file
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return SUCCEEDED(hr);
}
