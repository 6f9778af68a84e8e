/*
 * Counts and cuts GBK text by characters, and filters typed UTF-16 text before it reaches the box.
 * One byte walk in PrefixBytes serves the counting, the cutting and the limit check.
 * CleanInputText keeps a non-ASCII character only if ShowableInGbk's round trip through the
 * codepage conversion returns it unchanged.
 */
#include "skin/text_limit.h"

#include "common/codepage.h"

namespace {
// Byte length of the first `limit` characters, and the character count.
size_t PrefixBytes(const std::string& text, int limit, int& count) {
  size_t i = 0, cut = text.size();
  count = 0;
  while (i < text.size()) {
    if (count == limit) cut = i;
    // A high-bit byte takes two bytes, unless it is the last byte, which then counts alone. Text
    // "a", a two-byte character, "b" with limit 2: the cut is recorded at byte 3, keeping "a" and
    // the character.
    i += (static_cast<unsigned char>(text[i]) & 0x80) && i + 1 < text.size() ? 2 : 1;
    ++count;
  }
  // Text within the limit is kept whole; the cut is only taken when characters run past the limit.
  if (count <= limit) cut = text.size();
  return cut;
}
}  // namespace

int CountGbkChars(const std::string& text) {
  int count;
  PrefixBytes(text, 0x7FFFFFFF, count);
  return count;
}

std::string FirstGbkChars(const std::string& text, int limit) {
  int count;
  return text.substr(0, PrefixBytes(text, limit, count));
}

LimitedText ApplyTextLimit(const std::string& text, const std::string& lastAccepted, int limit, bool caretAtEnd) {
  int count;
  size_t cut = PrefixBytes(text, limit, count);
  // Over the limit: with the caret at the end, the text is cut to the limit; otherwise the
  // previous text is restored.
  if (count <= limit) return {text, false};
  return {caretAtEnd ? text.substr(0, cut) : lastAccepted, true};
}

bool ShowableInGbk(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  std::string gbk;
  std::u16string back;
  // The round trip must give back exactly one unit equal to c; surrogate halves are rejected
  // before any conversion.
  return zunpa::Utf16ToGbk(std::u16string_view(&c, 1), gbk) && zunpa::GbkToUtf16(gbk, back, true) && back.size() == 1 &&
         back[0] == c;
}

CleanedInput CleanInputText(std::u16string_view text) {
  CleanedInput out;
  out.text.reserve(text.size());
  bool lastWasBreak = false;
  // A run of breaks gives one blank: "a\r\n\tb" becomes "a b". Only characters that GBK cannot
  // show set droppedUnshowable.
  for (char16_t c : text) {
    bool breakChar = c == u'\r' || c == u'\n' || c == u'\t';
    if (breakChar) {
      if (!lastWasBreak) out.text += u' ';
    } else if (c < 0x20 || c == 0x7F) {
      // dropped
    } else if (c < 0x80 || ShowableInGbk(c)) {
      out.text += c;
    } else {
      out.droppedUnshowable = true;
    }
    lastWasBreak = breakChar;
  }
  out.changed = out.text != text;
  return out;
}
