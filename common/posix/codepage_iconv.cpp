// Code page 936 through iconv ("CP936" is Microsoft's GBK, with the euro sign at 0x80).
#include <errno.h>
#include <iconv.h>

#include "common/codepage.h"

namespace zunpa {
namespace {

template <typename In, typename Out>
bool Convert(const char* to, const char* from, const In* in, size_t inBytes, Out& out, bool strict) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  std::string buf(inBytes * 2 + 16, '\0');
  char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
  size_t left = inBytes;
  std::string result;
  bool ok = true;
  while (left > 0) {
    char* dst = buf.data();
    size_t room = buf.size();
    size_t r = iconv(cd, &src, &left, &dst, &room);
    result.append(buf.data(), dst - buf.data());
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      if (strict) { ok = false; break; }
      // Lenient: replace the offending unit and go on.
      if (sizeof(typename Out::value_type) == 2) result.append("\xFD\xFF", 2);
      else result.push_back('?');
      size_t skip = sizeof(In) == 1 ? 1 : 2;
      src += skip;
      left -= skip;
    }
  }
  iconv_close(cd);
  if (!ok) return false;
  out.assign(reinterpret_cast<const typename Out::value_type*>(result.data()),
             result.size() / sizeof(typename Out::value_type));
  return true;
}

}  // namespace

bool GbkToUtf16(std::string_view gbk, std::u16string& out, bool strict) {
  return Convert("UTF-16LE", "CP936", gbk.data(), gbk.size(), out, strict);
}

bool Utf16ToGbk(std::u16string_view text, std::string& out) {
  if (Convert("CP936", "UTF-16LE", text.data(), text.size() * 2, out, true)) return true;
  // Characters without a GBK form become '?', as the system converter does.
  std::string result;
  for (char16_t c : text) {
    std::string piece;
    if (!Convert("CP936", "UTF-16LE", &c, 2, piece, true)) piece = "?";
    result += piece;
  }
  out = result;
  return true;
}

}  // namespace zunpa
