// The download progress object given to URLDownloadToFile: only OnProgress
// does something. It moves an optional progress bar, and aborts the download
// once its time limit has passed, once the download grows beyond its size
// limit, or once its owner cancels it.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <urlmon.h>

#include <atomic>

class CBindCallback : public IBindStatusCallback {
 public:
  // limitMs: INFINITE for none; maxBytes: 0 for none.
  // cancel: set by another thread to abort the download; may be null.
  explicit CBindCallback(DWORD limitMs = INFINITE, HWND progressBar = nullptr, ULONGLONG maxBytes = 0,
                         const std::atomic<bool>* cancel = nullptr)
      : begin_(GetTickCount()), limitMs_(limitMs), progressBar_(progressBar), maxBytes_(maxBytes), cancel_(cancel) {}
  virtual ~CBindCallback() = default;

  // True when the last abort came from the size limit.
  bool TooLarge() const { return tooLarge_; }
  // When OnProgress last ran (0: never); may be read from another thread.
  DWORD LastProgressTick() const { return lastTick_; }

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

  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG, LPCWSTR) override {
    lastTick_ = GetTickCount();
    if (progressBar_ && progressMax != 0) {
      SendMessageW(progressBar_, PBM_SETRANGE32, 0, static_cast<LPARAM>(progressMax));
      if (progressMax >= progress) SendMessageW(progressBar_, PBM_SETPOS, progress, 0);
    }
    if (maxBytes_ != 0 && (progress > maxBytes_ || progressMax > maxBytes_)) {
      tooLarge_ = true;
      return E_ABORT;
    }
    if (cancel_ && *cancel_) return E_ABORT;
    return limitMs_ != INFINITE && lastTick_.load() - begin_ > limitMs_ ? E_ABORT : S_OK;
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
  HWND progressBar_;
  ULONGLONG maxBytes_;
  const std::atomic<bool>* cancel_;
  std::atomic<DWORD> lastTick_{0};
  bool tooLarge_ = false;
  LONG refs_ = 1;
};
