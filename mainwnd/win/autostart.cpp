/*
 * Checks and sets whether the program starts with Windows, through the value "zunpa" under the
 * machine-wide Run key. Both functions open the key through OpenRunKey, which logs a failed open
 * and gives null. Errors and exceptions end in a log line; the caller learns of them only through
 * WriteAutoStart's false.
 */
#include "mainwnd/win/autostart.h"

#include <windows.h>

#include "app/globals.h"
#include "common/log.h"
#include "common/syserror.h"
#include "win/afx.h"

namespace {

// Opens the Run key (the check names it with a trailing backslash, the writer
// without); a failure is logged with the system's text and gives null.
HKEY OpenRunKey(const wchar_t* path, REGSAM access) {
  HKEY key;
  // Opening HKEY_LOCAL_MACHINE for writing usually needs elevated rights, so the KEY_WRITE open is
  // the one likely to fail here.
  LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, access, &key);
  if (result == ERROR_SUCCESS) return key;
  WriteLog(ErrorText(result));
  return nullptr;
}

}  // namespace

void CheckAutoStart() {
  try {
    HKEY key = OpenRunKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\", KEY_READ);
    if (!key) return;
    BYTE data[1024];
    // Only whether the query succeeds is used; the data read into the buffer is never looked at.
    DWORD size = sizeof data;
    // The flag is only ever set here, never cleared.
    if (RegQueryValueExW(key, L"zunpa", nullptr, nullptr, data, &size) == ERROR_SUCCESS) g_bAutoStart = true;
    RegCloseKey(key);
  } catch (...) {
    WriteLog(Fmt("自启动检测 %s", LastErrorText().c_str()));
  }
}

bool WriteAutoStart(bool enable) {
  try {
    HKEY key = OpenRunKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", KEY_WRITE);
    if (!key) return false;
    LONG result;
    if (enable) {
      wchar_t path[MAX_PATH] = {};
      GetModuleFileNameW(nullptr, path, MAX_PATH);
      // Quoted so that a path with spaces runs as one command.
      std::wstring quoted = L"\"" + std::wstring(path) + L"\"";
      result = RegSetValueExW(key, L"zunpa", 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                              static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t)));
    } else {
      result = RegDeleteValueW(key, L"zunpa");
    }
    if (result != ERROR_SUCCESS) WriteLog(ErrorText(result));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
  } catch (...) {
    WriteLog(Fmt("添加自启动 %s", LastErrorText().c_str()));
    return false;
  }
}
