// Small helpers of the channel tests under Wine.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "service/http.h"
#include "win/afx.h"

namespace channeltest {

// A fresh folder under the temporary folder (GBK path ending in a backslash).
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring path = std::wstring(base) + L"zunpa_channel_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                        std::to_wstring(GetTickCount64()) + L"\\";
    CreateDirectoryW(path.c_str(), nullptr);
    path_ = Narrow(path);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void DispatchWaiting() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Handles this thread's messages for `ms`.
inline void Dispatch(DWORD ms) {
  ULONGLONG end = GetTickCount64() + ms;
  for (ULONGLONG now; (now = GetTickCount64()) < end;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    DispatchWaiting();
  }
}

// Waits for a handle while handling this thread's messages; false on time-out.
inline bool WaitDispatching(HANDLE handle, DWORD ms) {
  ULONGLONG end = GetTickCount64() + ms;
  for (ULONGLONG now; (now = GetTickCount64()) < end;) {
    DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1) return false;
    DispatchWaiting();
  }
  return false;
}

inline bool FileExists(const std::string& gbkPath) {
  return GetFileAttributesW(Wide(gbkPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(Wide(path).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(Wide(path).c_str(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// What the clipboard holds in a format ("" when nothing).
inline std::string ClipboardBytes(UINT format) {
  std::string bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE h = GetClipboardData(format)) {
    bytes.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return bytes;
}

// A pixel of a bottom-up 24-bit DIB.
inline COLORREF DibPixel(const std::string& dib, int x, int y) {
  auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  const int stride = (header->biWidth * 3 + 3) & ~3;
  const auto* p = reinterpret_cast<const unsigned char*>(dib.data()) + header->biSize +
                  (header->biHeight - 1 - y) * stride + x * 3;
  return RGB(p[2], p[1], p[0]);
}

inline bool Near(COLORREF a, COLORREF b, int tolerance = 2) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Asks a stand-in something (its /control, say); true when it answered.
inline bool HttpGet(const std::string& address) {
  TempFolder folder;
  std::string error;
  return DownloadToFile(address, folder.path() + "reply.txt", 5000, error);
}

}  // namespace channeltest
