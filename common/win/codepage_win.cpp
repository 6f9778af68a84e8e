// Code page 936 through the system's own converter.
#include <windows.h>

#include "common/codepage.h"

namespace zunpa {

// Measures first, then converts into a buffer of exactly that size. Empty input returns true with
// empty output, without calling the converter. In strict mode, MB_ERR_INVALID_CHARS makes invalid
// bytes give a count of 0 and so false.
bool GbkToUtf16(std::string_view gbk, std::u16string& out, bool strict) {
  out.clear();
  if (gbk.empty()) return true;
  DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  int n = MultiByteToWideChar(936, flags, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(n);
  MultiByteToWideChar(936, flags, gbk.data(), static_cast<int>(gbk.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return true;
}

bool Utf16ToGbk(std::u16string_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  const wchar_t* w = reinterpret_cast<const wchar_t*>(text.data());
  // No flags and no default character are passed. Unmappable characters are left to the system's
  // default handling, and only a count of 0 or less fails.
  int n = WideCharToMultiByte(936, 0, w, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out.resize(n);
  WideCharToMultiByte(936, 0, w, static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return true;
}

}  // namespace zunpa
