/*
 * Converts UTF-8 and UTF-16 into each other by hand, and gives GBK to UTF-8 forms that pass
 * through UTF-16 using the platform's GbkToUtf16 and Utf16ToGbk.
 */
#include "common/codepage.h"

namespace zunpa {

// Strict decode that fails on lead bytes 0x80–0xBF or 0xF8 and above, cut-off sequences, bad
// continuation bytes, overlong forms, values above 0x10FFFF and surrogates. On failure, out keeps
// whatever was decoded before the bad sequence.
bool Utf8ToUtf16(std::string_view s, std::u16string& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    // The last continuation byte, s[i + extra], must lie inside the text. For example, E4 BD at i
    // = 0 needs index 2 in a 2-byte text, so it is refused.
    if (extra > 0 && i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin refuses overlong forms. For example, C0 80 decodes to 0, which is below the 2-byte
    // minimum 0x80.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // For example, U+1F600 becomes 0xF600, giving the high unit 0xD800 + 0x3D = 0xD83D and the
      // low unit 0xDC00 + 0x200 = 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return true;
}

// Lenient and never fails: a surrogate that is not part of a proper high-low pair is written as
// U+FFFD (EF BF BD).
std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::u16string wide;
  // GBK is read leniently, so only a failure of the conversion itself gives "". An empty input
  // also gives "".
  if (!GbkToUtf16(gbk, wide, false)) return "";
  return Utf16ToUtf8(wide);
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::u16string wide;
  std::string out;
  // Malformed UTF-8 gives "", because the UTF-8 step is strict.
  if (!Utf8ToUtf16(utf8, wide) || !Utf16ToGbk(wide, out)) return "";
  return out;
}

}  // namespace zunpa
