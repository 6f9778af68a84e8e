/*
 * Prepares GBK text in place and routes developer messages. Lowercasing touches only ASCII
 * letters, and Normalize keeps only Chinese characters and ASCII letters and digits. Messages go
 * to a sink function, to a chosen stream or to standard output.
 */
#include "taglib/text_rules.h"

#include <cstdio>

#include "taglib/gbk_chars.h"

namespace taglib {

void LowercaseAscii(char* text) {
  for (char* p = text; *p;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') *p = static_cast<char>(c + ('a' - 'A'));
      ++p;
    } else {
      ++p;
      // A lead byte at the very end is stepped over alone, so the terminator is never skipped.
      if (*p) ++p;
    }
  }
}

namespace {

// Walks `text`; keep(pos, len) for each character worth keeping; returns the count walked.
template <typename Keep>
int32_t WalkCharacters(std::string_view text, Keep&& keep) {
  int32_t count = 0;
  // The count rises for every character walked, whether kept or dropped.
  for (size_t pos = 0; pos < text.size(); ++count) {
    size_t len = CharLengthAt(text.data(), text.size(), pos);
    unsigned char c = static_cast<unsigned char>(text[pos]);
    bool wanted = len == 2 ? IsChineseChar(c, static_cast<unsigned char>(text[pos + 1])) : IsAsciiAlnum(c);
    if (wanted) keep(pos, len);
    pos += len;
  }
  return count;
}

}  // namespace

int32_t Normalize(std::string& text) {
  size_t out = 0;
  int32_t count = WalkCharacters(text, [&](size_t pos, size_t len) {
    // `out` never passes `pos`, so each write lands on bytes that have already been read.
    for (size_t k = 0; k < len; ++k) text[out++] = text[pos + k];
  });
  text.resize(out);
  return count;
}

int32_t CountCharacters(std::string_view text) {
  return WalkCharacters(text, [](size_t, size_t) {});
}

namespace {
std::FILE* g_stream = stdout;
bool g_streamSet = false;
void (*g_sink)(const char*) = nullptr;
}  // namespace

void PrintDeveloperText(const char* text) {
  // A sink takes precedence. Otherwise a set stream is used, and a null stream discards the text.
  if (g_sink) return g_sink(text);
  std::FILE* stream = g_streamSet ? g_stream : stdout;
  if (stream) std::fputs(text, stream);
}

void SetDeveloperTextSink(void (*sink)(const char* text)) { g_sink = sink; }

void SetDeveloperTextStream(std::FILE* stream) {
  g_stream = stream;
  g_streamSet = true;
}

}  // namespace taglib
