#include "skin/text_limit.h"

namespace {
// Byte length of the first `limit` characters, and the character count.
size_t PrefixBytes(const std::string& text, int limit, int& count) {
  size_t i = 0, cut = text.size();
  count = 0;
  while (i < text.size()) {
    if (count == limit) cut = i;
    i += (static_cast<unsigned char>(text[i]) & 0x80) && i + 1 < text.size() ? 2 : 1;
    ++count;
  }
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
  if (count <= limit) return {text, false};
  return {caretAtEnd ? text.substr(0, cut) : lastAccepted, true};
}
