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
  bool empty = false;             // empty-element tag
  const char* what = nullptr;     // NodeKind::Error: what was wrong ...
  bool unterminated = false;      // ... and whether the document ended inside
};

// Reads the node that begins at `pos`.
Node Tokenise(const char* s, int pos);
// The report text of an error node.
std::string ErrorText(const Node& node);

// Value of attribute `name` in the start tag `tag` (from its '<' to its '>'),
// decoded; "" when missing.
std::string FindAttribute(std::string_view tag, std::string_view name);

// Replaces the five named entities and numeric character references.
std::string DecodeValue(std::string_view value);

}  // namespace zunpa::xml
