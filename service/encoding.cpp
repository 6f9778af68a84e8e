/*
 * Builds the text pieces of service requests: raw values with unsafe bytes percent-escaped, GBK
 * text turned into escaped UTF-8 query values, and Base64 both ways. The functions keep no shared
 * state and work byte by byte on their input. EncodeUTF8 goes from GBK through UTF-16 to UTF-8
 * with the codepage helpers before escaping, and answers "" on any failure, logging exceptions.
 */
#include "service/encoding.h"

#include "common/codepage.h"
#include "common/log.h"
#include "common/syserror.h"

namespace {

constexpr size_t kWideUnits = 1000;  // UTF-16 buffer, terminating zero included
constexpr size_t kUtf8Bytes = 2000;  // UTF-8 buffer, terminating zero included
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet's order; e.g. 'z' gives 25 + 26 = 51.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

}  // namespace

bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Escapes as %XX with upper-case hex digits and copies every other byte unchanged; e.g. a tab
// (0x09) becomes %09, and 0xC4 becomes %C4 only with printableOnly.
std::string EscapeRawValue(std::string_view value, bool printableOnly) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (IsControlByte(c) || c == ' ' || (printableOnly && c >= 0x80)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string EncodeUTF8(std::string_view gbk) {
  try {
    std::u16string wide;
    // A failed conversion or a result at the UTF-16 limit gives "", never a truncated value.
    if (!zunpa::GbkToUtf16(gbk, wide, true) || wide.size() + 1 > kWideUnits) return "";
    std::string utf8 = zunpa::Utf16ToUtf8(wide);
    if (utf8.size() + 1 > kUtf8Bytes) return "";
    std::string out;
    // Reserves three characters per byte, the worst case when every byte is escaped.
    out.reserve(utf8.size() * 3);
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
      // Every byte of a multi-byte UTF-8 sequence is escaped; e.g. the bytes E4 B8 AD become
      // %E4%B8%AD.
      if (c >= 0x80 || IsControlByte(c)) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      } else if (c == '&') {
        out += "%26";
      } else if (c == '+') {
        out += "%2B";
      } else if (c == '#') {
        out += "%23";
      } else if (c == '%') {
        out += "%25";
      } else if (c == ' ') {
        out += '+';
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  } catch (...) {
    WriteLog(Fmt("EncodeUTF8 %s", LastErrorText().c_str()));
    return "";
  }
}

// Each full 3-byte group becomes four characters of 6 bits each, high bits first; e.g. "Man"
// (0x4D616E) gives "TWFu".
std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left gives two characters and "==", two bytes left give three characters and "=".
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Works in groups of four characters; a short last group is filled with '=' so that its bytes
// still come out.
std::string Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    size_t n = text.size() - i < 4 ? text.size() - i : 4;
    unsigned v = 0;
    size_t chars = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = k < n ? text[i + k] : '=';
      if (c != '=') ++chars;
      v = (v << 6) | static_cast<unsigned>(c == '=' ? 0 : Base64Value(c));
    }
    // Four characters give three bytes, "x=" two, "==" one.
    size_t bytes = chars >= 4 ? 3 : chars == 3 ? 2 : chars == 2 ? 1 : 0;
    // E.g. "TQ==" holds two characters, so one byte: (19<<18 | 16<<12) >> 16 gives 0x4D.
    if (bytes >= 1) out += static_cast<char>((v >> 16) & 0xFF);
    if (bytes >= 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (bytes >= 3) out += static_cast<char>(v & 0xFF);
  }
  return out;
}
