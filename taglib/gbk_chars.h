// Character classes of GBK texts as the tag library sees them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace taglib {

// Lead byte 0x81-0xFE followed by trail byte 0x40-0xFE.
inline bool IsDoubleBytePair(unsigned char lead, unsigned char trail) {
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE;
}

// A pair whose lead byte is 0x81-0xA0 or 0xAA-0xFE.
inline bool IsChineseChar(unsigned char lead, unsigned char trail) {
  return IsDoubleBytePair(lead, trail) && (lead <= 0xA0 || lead >= 0xAA);
}

// Full-width punctuation and symbols: a pair whose lead byte is 0xA1-0xA9.
inline bool IsSymbolPair(unsigned char lead, unsigned char trail) {
  return IsDoubleBytePair(lead, trail) && lead >= 0xA1 && lead <= 0xA9;
}

inline bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bytes of the character at `pos` of text[0, len): 2 for a double-byte pair, else 1.
inline size_t CharLengthAt(const char* text, size_t len, size_t pos) {
  return pos + 1 < len &&
                 IsDoubleBytePair(static_cast<unsigned char>(text[pos]), static_cast<unsigned char>(text[pos + 1]))
             ? 2
             : 1;
}

// Bytes of the last character of text[0, len), as a walk forward from the
// text's start divides it. GBK can only be divided soundly from the front: a
// Chinese character's trail byte and an ASCII byte after it ("安~", "了z")
// look like a pair when read backwards.
inline size_t LastCharLength(const char* text, size_t len) {
  size_t step = 1;
  for (size_t pos = 0; pos < len; pos += step) step = CharLengthAt(text, len, pos);
  return step;
}

// Every character boundary of text[0, len) from 0 to len, ascending, as a
// walk forward from its start meets them.
template <class Vector>
void CharBoundaries(const char* text, size_t len, Vector& bounds) {
  bounds.clear();
  size_t pos = 0;
  for (; pos < len; pos += CharLengthAt(text, len, pos)) bounds.push_back(static_cast<uint32_t>(pos));
  bounds.push_back(static_cast<uint32_t>(pos));
}

}  // namespace taglib
