// The rules of the input box: its length limit, counted in characters of GBK
// text, and the characters it takes.
#pragma once

#include <string>
#include <string_view>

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

// True when the character survives the trip to GBK and back (no emoji, no
// characters of other scripts that GBK lacks, no half of a surrogate pair).
bool ShowableInGbk(char16_t c);

// What the box keeps of a typed or pasted text: line breaks and tabs become
// one blank (a run of them too), other control characters are dropped, and so
// are characters that GBK cannot hold (the picture would show "?").
struct CleanedInput {
  std::u16string text;
  bool changed = false;
  bool droppedUnshowable = false;
};
CleanedInput CleanInputText(std::u16string_view text);
