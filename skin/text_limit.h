// The length limit of the input box, counted in characters of GBK text.
#pragma once

#include <string>

// Characters of GBK text: a byte with the high bit set starts a two-byte character.
int CountGbkChars(const std::string& text);
// The first `limit` characters of the text.
std::string FirstGbkChars(const std::string& text, int limit);

// What the box shows after a change: `text` is what it holds now,
// `lastAccepted` what it held before. Over the limit: with the caret at the end
// the text cut to the limit, else the previous text.
struct LimitedText {
  std::string text;
  bool overLimit = false;
};
LimitedText ApplyTextLimit(const std::string& text, const std::string& lastAccepted, int limit, bool caretAtEnd);
