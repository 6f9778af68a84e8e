// Text preparation of sentence retrieval (GBK, in place).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace taglib {

// Lowercases the ASCII letters of a zero-terminated text; a byte of 0x80 or
// above is skipped together with the byte after it.
void LowercaseAscii(char* text);

// Keeps Chinese characters and ASCII letters and digits, drops symbol pairs
// and every other byte. Returns the number of characters walked (kept or not).
int32_t Normalize(std::string& text);
// The count of Normalize without rewriting.
int32_t CountCharacters(std::string_view text);

// Calls fn(word) for each blank-separated, non-empty word of `text`.
template <typename Fn>
void ForEachWord(std::string_view text, Fn&& fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos && !fn(text.substr(pos, end - pos))) return;
    pos = end + 1;
  }
}

// Developer texts of the library go to standard output; tools may send them
// elsewhere (null discards them) or take them through a function of their own
// (a null function returns them to the stream).
void PrintDeveloperText(const char* text);
void SetDeveloperTextStream(std::FILE* stream);
void SetDeveloperTextSink(void (*sink)(const char* text));

}  // namespace taglib
