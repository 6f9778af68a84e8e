/*
 * Windows forms of the file append and the error text. The GBK path is converted to UTF-16 and
 * opened with _SH_DENYNO, so other processes may keep the file open. The system message from
 * FormatMessageW is trimmed and converted to GBK.
 */
#include <windows.h>

#include <share.h>
#include <stdio.h>

#include "common/codepage.h"
#include "common/log.h"
#include "common/syserror.h"

namespace zunpa {

bool AppendToFile(const std::string& gbkPath, std::string_view bytes) {
  std::u16string path;
  if (gbkPath.empty() || !GbkToUtf16(gbkPath, path, false)) return false;
  FILE* f = _wfsopen(reinterpret_cast<const wchar_t*>(path.c_str()), L"ab", _SH_DENYNO);
  if (!f) return false;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return true;
}

}  // namespace zunpa

std::string ErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER lets the system allocate the text, which LocalFree releases
  // below. An unknown code gives n = 0 and so "".
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                           reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n && buffer) {
    std::u16string wide(reinterpret_cast<char16_t*>(buffer), n);
    // The system ends its messages with a line break; the log adds its own.
    while (!wide.empty() && (wide.back() == u'\n' || wide.back() == u'\r' || wide.back() == u' '))
      wide.pop_back();
    // The conversion's result is ignored. Utf16ToGbk empties its output first, so a failed
    // conversion returns "".
    zunpa::Utf16ToGbk(wide, text);
  }
  if (buffer) LocalFree(buffer);
  return text;
}

std::string LastErrorText() { return ErrorText(GetLastError()); }
