// Byte-level rules of CXmlReader: character stepping, node tokenising, name
// matching and attribute lookup. All work on a zero-terminated byte string.
#pragma once

#include <string>
#include <string_view>

namespace zunpa::xml {

// Space, tab, LF or CR.
inline bool IsSpace(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u <= ' ' && ((1ull << u) & ((1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r')));
}

// Steps over one character: a GBK lead byte and its trail byte are one
// character, so a trail byte never counts as markup. Never passes a byte 0.
inline int Step(const char* s, int pos) {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  return pos + ((c >= 0x81 && c <= 0xFE && s[pos + 1] != 0) ? 2 : 1);
}

// Bytes that may follow '<' in a start tag.
inline bool IsNameStart(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 0x41 && u <= 0x5A) || (u >= 0x61 && u <= 0x7F) || u == '_' || u == ':';
}

// Bytes that end an element name as the searches read it.
inline bool EndsSearchName(char c) {
  return IsSpace(c) || c == '<' || c == '>' || c == '=' || c == '\\' || c == '/' || c == '?' || c == '!' || c == 0;
}

// True when `found` (a name read from the text) equals the first bytes of
// `wanted` and the next byte of `wanted` is its end, ' ', '=', '/', '[' or ']'.
bool MatchesName(std::string_view found, std::string_view wanted);

enum class NodeKind { End, Whitespace, Text, Element, EndTag, Instruction, Comment, CData, Doctype, Error };

struct Node {
  NodeKind kind = NodeKind::End;
  int start = 0;
  int end = 0;        // one past the node's last byte
  int nameStart = 0;  // element or end-tag name
  int nameEnd = 0;
  int searchNameEnd = 0;          // start tag: end of its name as the searches read it
  bool empty = false;             // empty-element tag
  const char* what = nullptr;     // NodeKind::Error: what was wrong ...
  bool unterminated = false;      // ... and whether the document ended inside
};

// Byte classes of the scanning loops: each loop runs over the bytes that carry
// none of its stop bits. Every loop stops at a GBK lead byte and steps it.
enum : unsigned char {
  kLeadByte = 1,        // 0x81-0xFE
  kEndsText = 2,        // '<', 0
  kEndsTagName = 4,     // whitespace, '/', '>', 0
  kEndsSearchName = 8,  // '<', '=', '\\', '?', '!' (the rest of EndsSearchName ends tag names too)
  kStopsTag = 16,       // '=', '>', 0: the bytes a start tag's scan looks at outside quoted values
  kStopsValue = 32,     // '"', '\'', 0
  kEndsEndTag = 64,     // '>', 0
};
struct ByteTable {
  unsigned char of[256];
  constexpr ByteTable() : of() {
    for (int c = 0x81; c <= 0xFE; ++c) of[c] = kLeadByte;
    of[0] = kEndsText | kEndsTagName | kStopsTag | kStopsValue | kEndsEndTag;
    for (unsigned char c : {'<'}) of[c] = kEndsText | kEndsSearchName;
    for (unsigned char c : {' ', '\t', '\n', '\r', '/'}) of[c] = kEndsTagName;
    for (unsigned char c : {'>'}) of[c] = kEndsTagName | kStopsTag | kEndsEndTag;
    for (unsigned char c : {'='}) of[c] = kEndsSearchName | kStopsTag;
    for (unsigned char c : {'\\', '?', '!'}) of[c] = kEndsSearchName;
    for (unsigned char c : {'"', '\''}) of[c] = kStopsValue;
  }
};
inline constexpr ByteTable kBytes;

// Offset of the first byte at or after `pos` that carries one of `stops`,
// stepping GBK characters whole. Every stop set holds byte 0, so no scan
// reads past the end of the text.
inline int SkipTo(const char* s, int pos, unsigned char stops) {
  const unsigned char mask = stops | kLeadByte;
  auto stopsAt = [&](int at) { return (kBytes.of[static_cast<unsigned char>(s[at])] & mask) != 0; };
  for (;;) {
    for (;; pos += 4) {  // four bytes a round
      if (stopsAt(pos)) break;
      if (stopsAt(pos + 1)) { pos += 1; break; }
      if (stopsAt(pos + 2)) { pos += 2; break; }
      if (stopsAt(pos + 3)) { pos += 3; break; }
    }
    if (!(kBytes.of[static_cast<unsigned char>(s[pos])] & kLeadByte)) return pos;
    pos = Step(s, pos);
  }
}

// Makes `node` the one for a document that ends inside it: an error running to the end.
void Unterminated(const char* s, Node& node, const char* what);

// Start tag at `pos` ('<' and a name-start byte): its end ('>' outside quoted
// values), name, search name and whether it is an empty-element tag. Nodes
// are filled in place: one built apart and copied costs more than the whole
// scan of a short tag.
inline void ReadStartTag(const char* s, int pos, Node& node) {
  node.kind = NodeKind::Element;
  node.start = pos;
  node.nameStart = pos + 1;
  // The name-start byte ends neither name; the search name may end first.
  int p = SkipTo(s, pos + 2, kEndsTagName | kEndsSearchName);
  node.searchNameEnd = p;
  if (!(kBytes.of[static_cast<unsigned char>(s[p])] & kEndsTagName)) p = SkipTo(s, p + 1, kEndsTagName);
  node.nameEnd = p;
  for (;;) {
    p = SkipTo(s, p, kStopsTag);
    char c = s[p];
    if (c == '=') {
      // An '=' right after another does not count; after one that counts, a
      // quote (whitespace between) opens a value, anything else cancels it.
      bool counts = s[p - 1] != '=';
      ++p;
      if (!counts) continue;
      while (IsSpace(s[p])) ++p;
      char quote = s[p];
      if (quote != '"' && quote != '\'') continue;
      ++p;
      while (s[p = SkipTo(s, p, kStopsValue)] != quote) {
        if (s[p] == 0) return Unterminated(s, node, "Element tag");
        ++p;  // the other quote
      }
      ++p;
    } else if (c == '>') {
      if (s[p - 1] == '/') {
        int slash = p - 1;
        char before = s[slash - 1];
        node.empty = slash == node.nameEnd || IsSpace(before) || before == '"' || before == '\'';
      }
      node.end = p + 1;
      return;
    } else {
      return Unterminated(s, node, "Element tag");
    }
  }
}

// End tag at `pos` ("</"): its name and its end (the next '>'), into `node` (fresh).
inline void ReadEndTag(const char* s, int pos, Node& node) {
  node.kind = NodeKind::EndTag;
  node.start = pos;
  node.nameStart = pos + 2;
  int p = SkipTo(s, pos + 2, kEndsTagName);
  node.nameEnd = p;
  p = SkipTo(s, p, kEndsEndTag);
  if (s[p] == 0) return Unterminated(s, node, "Element end tag");
  node.end = p + 1;
}

// Reads the node that begins at `pos` into `node` (fresh).
void Tokenise(const char* s, int pos, Node& node);
// The report text of an error node.
std::string ErrorText(const Node& node);

// Value of attribute `name` in the start tag `tag` (from its '<' to its '>'),
// decoded; "" when missing.
std::string FindAttribute(std::string_view tag, std::string_view name);

// Replaces the five named entities and numeric character references.
std::string DecodeValue(std::string_view value);

}  // namespace zunpa::xml
