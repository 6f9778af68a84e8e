// Byte-level rules of CXmlReader.
#include "xml/xml_text.h"

#include <cstring>

#include "common/codepage.h"

namespace zunpa::xml {

// Makes the node an error that runs from its start to the byte 0, so the scan that follows resumes
// at the document's end; ErrorText reports it as "<what> at offset N unterminated".
void Unterminated(const char* s, Node& node, const char* what) {
  node.kind = NodeKind::Error;
  node.end = node.start + static_cast<int>(std::strlen(s + node.start));
  node.what = what;
  node.unterminated = true;
}

namespace {

// Finds the '>' whose preceding bytes are `before` (as in "?>", "-->", "]]>"),
// stepping from `pos`; returns the offset after it, or -1 at the end.
int FindEnding(const char* s, int pos, const char* before) {
  // Each '>' found is accepted only when the n bytes just before it equal `before`; otherwise the
  // loop's ++pos moves past it. For example, "<!-- a > b -->" ends only at the final '>'.
  size_t n = std::strlen(before);
  for (;; ++pos) {
    pos = SkipTo(s, pos, kEndsEndTag);
    if (s[pos] == 0) return -1;
    if (std::memcmp(s + pos - n, before, n) == 0) return pos + 1;
  }
}

// Finds the next '>' outside quoted text; returns the offset after it, or -1.
int FindCloseHonouringQuotes(const char* s, int pos) {
  while (s[pos] != 0) {
    char c = s[pos];
    if (c == '>') return pos + 1;
    // Quoted text is skipped whole, so a '>' inside "a>b" does not end the tag. A quote that is
    // never closed means the document ended inside it, giving -1.
    if (c == '"' || c == '\'') {
      ++pos;
      while (s[pos] != 0 && s[pos] != c) pos = Step(s, pos);
      if (s[pos] == 0) return -1;
      ++pos;
      continue;
    }
    pos = Step(s, pos);
  }
  return -1;
}

// Document type: the first '>' outside nested declarations and comments.
int FindDoctypeEnd(const char* s, int pos) {
  while (s[pos] != 0) {
    if (s[pos] == '>') return pos + 1;
    // A nested "<!" form is skipped whole, as a comment or as a quote-aware declaration, so its
    // '>' does not end the document type.
    if (s[pos] == '<' && s[pos + 1] == '!') {
      int after = (s[pos + 2] == '-' && s[pos + 3] == '-') ? FindEnding(s, pos + 4, "--")
                                                            : FindCloseHonouringQuotes(s, pos + 2);
      if (after < 0) return -1;
      pos = after;
      continue;
    }
    pos = Step(s, pos);
  }
  return -1;
}

// A tag that fits no form: runs to the next '>' or stops before the next '<'.
void BadTag(const char* s, Node& node, const char* what) {
  // The scan starts after the '<'. It stops before a '<' so that the next node can begin at that
  // tag, and one bad tag does not swallow the markup that follows.
  int p = node.start + 1;
  while (s[p] != 0 && s[p] != '>' && s[p] != '<') p = Step(s, p);
  if (s[p] == 0) return Unterminated(s, node, "tag");
  node.kind = NodeKind::Error;
  node.what = what;
  // For "<1a><b>", p stops at the '>' at offset 3 and the node ends at 4. For "<1<b>", p stops at
  // the '<' at offset 2 and the node ends there.
  node.end = s[p] == '>' ? p + 1 : p;
}

void Ended(const char* s, Node& node, NodeKind kind, int end, const char* what) {
  // The Find helpers return -1 when they reach the byte 0.
  if (end < 0) return Unterminated(s, node, what);
  node.kind = kind;
  node.end = end;
}

void Markup(const char* s, Node& node) {
  int p = node.start;
  // The byte after "<!" chooses the form.
  char c = s[p + 2];
  if (c == '-') {
    if (s[p + 3] != '-') return BadTag(s, node, "comment tag");
    return Ended(s, node, NodeKind::Comment, FindEnding(s, p + 4, "--"), "Comment");
  }
  if (c == '[') {
    // Only the 'C' is checked; any "<![C" is read as CDATA that ends at "]]>".
    if (s[p + 3] != 'C') return BadTag(s, node, "tag");
    return Ended(s, node, NodeKind::CData, FindEnding(s, p + 4, "]]"), "CDATA Section");
  }
  if (c == 'D') return Ended(s, node, NodeKind::Doctype, FindDoctypeEnd(s, p + 2), "Doctype");
  // Declarations starting with E, A or N end at the first '>' outside quotes, with no nesting.
  if (c == 'E' || c == 'A' || c == 'N')
    return Ended(s, node, NodeKind::Doctype, FindCloseHonouringQuotes(s, p + 2), "Doctype");
  BadTag(s, node, "! tag");
}

}  // namespace

std::string ErrorText(const Node& node) {
  // For example, a node at offset 12 whose what is "Comment" reads "Comment at offset 12
  // unterminated", or "Incorrect Comment at offset 12" when it is not unterminated.
  std::string at = " at offset " + std::to_string(node.start);
  return node.unterminated ? node.what + at + " unterminated" : std::string("Incorrect ") + node.what + at;
}

bool MatchesName(std::string_view found, std::string_view wanted) {
  // An empty found name never matches. With found "item", a wanted of "item=x" matches on '=', but
  // "items" fails on 's'.
  if (found.empty() || found.size() > wanted.size()) return false;
  if (std::memcmp(found.data(), wanted.data(), found.size()) != 0) return false;
  if (found.size() == wanted.size()) return true;
  char next = wanted[found.size()];
  return next == ' ' || next == '=' || next == '/' || next == '[' || next == ']';
}

void Tokenise(const char* s, int pos, Node& node) {
  node.start = pos;
  char c = s[pos];
  if (c == 0) {
    node.kind = NodeKind::End;
    node.end = pos;
    return;
  }
  if (c != '<') {
    // A run of only spaces before '<' or the end is Whitespace. Any other byte makes the whole run
    // up to the next '<' a Text node.
    int p = pos;
    while (IsSpace(s[p])) ++p;
    node.kind = NodeKind::Whitespace;
    if (s[p] != '<' && s[p] != 0) {
      node.kind = NodeKind::Text;
      while (s[p] != 0 && s[p] != '<') p = Step(s, p);
    }
    node.end = p;
    return;
  }
  char next = s[pos + 1];
  if (IsNameStart(next)) return ReadStartTag(s, pos, node);
  if (next == '/') return ReadEndTag(s, pos, node);
  if (next == '?') return Ended(s, node, NodeKind::Instruction, FindEnding(s, pos + 2, "?"), "Processing instruction");
  if (next == '!') return Markup(s, node);
  if (next == 0) return Unterminated(s, node, "tag");
  BadTag(s, node, "tag name character");
}

std::string DecodeValue(std::string_view v) {
  static const struct {
    const char* name;
    char ch;
  } kEntities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
  std::string out;
  out.reserve(v.size());
  size_t i = 0;
  while (i < v.size()) {
    unsigned char c = static_cast<unsigned char>(v[i]);
    if (c != '&') {
      // A GBK lead byte is copied together with the byte after it, matching Step.
      size_t width = (c >= 0x81 && c <= 0xFE && i + 1 < v.size()) ? 2 : 1;
      out.append(v.data() + i, width);
      i += width;
      continue;
    }
    size_t rest = v.size() - i - 1;
    bool done = false;
    for (const auto& entity : kEntities) {
      size_t n = std::strlen(entity.name);
      if (rest >= n && v.compare(i + 1, n, entity.name) == 0) {
        out.push_back(entity.ch);
        i += 1 + n;
        done = true;
        break;
      }
    }
    if (done) continue;
    if (rest >= 1 && v[i + 1] == '#') {
      size_t semi = v.find(';', i + 2);
      // At most 7 bytes may lie between "&#" and ';'. A reference that is longer or has no ';'
      // leaves the '&' literal.
      if (semi != std::string_view::npos && semi - (i + 2) <= 7) {
        bool hex = v[i + 2] == 'x';
        unsigned long number = 0;
        // Digits are read up to the first non-digit. For example, "&#65;" gives 65, which is one
        // byte 'A', and "&#x4e2d;" gives 0x4E2D, which is converted to GBK.
        for (size_t k = i + (hex ? 3 : 2); k < semi; ++k) {
          char d = v[k];
          int digit = (d >= '0' && d <= '9')                ? d - '0'
                      : (hex && d >= 'a' && d <= 'f')       ? d - 'a' + 10
                      : (hex && d >= 'A' && d <= 'F')       ? d - 'A' + 10
                                                            : -1;
          if (digit < 0) break;
          number = number * (hex ? 16 : 10) + digit;
        }
        std::string bytes;
        // A zero value, a value above 0xFFFF, a surrogate, a failed conversion, or a result of "?"
        // leaves bytes empty. In that case the '&' is kept and decoding goes on at the next byte.
        if (number != 0 && number <= 0xFFFF && !(number >= 0xD800 && number <= 0xDFFF)) {
          if (number < 0x80) {
            bytes.assign(1, static_cast<char>(number));
          } else {
            std::u16string unit(1, static_cast<char16_t>(number));
            if (!Utf16ToGbk(unit, bytes) || bytes == "?") bytes.clear();
          }
        }
        if (!bytes.empty()) {
          out += bytes;
          i = semi + 1;
          continue;
        }
      }
    }
    out.push_back('&');
    ++i;
  }
  return out;
}

std::string FindAttribute(std::string_view tag, std::string_view name) {
  // Work on a zero-terminated copy so that stepping never leaves the tag.
  std::string text(tag.substr(tag.empty() ? 0 : 1));
  const char* s = text.c_str();
  int end = static_cast<int>(text.size());
  int p = 0;
  bool first = true;
  bool equals = false;         // the last token was an unquoted '='
  std::string_view candidate;  // attribute name that matched, waiting for its value
  bool pending = false;
  for (;;) {
    while (p < end && IsSpace(s[p])) ++p;
    if (p >= end) break;
    char c = s[p];
    // A matched name followed by anything but '=' is an attribute without a value, and the name
    // itself is returned. For example, looking up "checked" in <a checked x="1"> gives "checked".
    if (pending && !equals && c != '=') return DecodeValue(candidate);
    if (c == '"' || c == '\'') {
      int begin = ++p;
      while (p < end && s[p] != c) p = Step(s, p);
      std::string_view token(s + begin, std::min(p, end) - begin);
      if (p < end) ++p;
      // For <item id = "7">, a lookup of "id" sets pending on "id" and equals on '=', then returns
      // 7 here.
      if (equals && pending) return DecodeValue(token);
      equals = pending = false;
      first = false;
      continue;
    }
    if (equals) {  // unquoted value
      int begin = p;
      while (p < end && !IsSpace(s[p]) && s[p] != '>') p = Step(s, p);
      if (pending) return DecodeValue(std::string_view(s + begin, p - begin));
      equals = false;
      // A '>' straight after '=' gives an empty value and ends the search.
      if (p == begin) break;  // '>' right after '='
      continue;
    }
    if (c == '=') {
      equals = true;
      ++p;
      continue;
    }
    if (c == '>' || c == '/' || c == '?') break;
    int begin = p;
    while (p < end && !IsSpace(s[p]) && s[p] != '=' && s[p] != '>' && s[p] != '/' && s[p] != '?') p = Step(s, p);
    std::string_view token(s + begin, p - begin);
    if (first) {
      first = false;
      continue;
    }
    // Every later bare token replaces the candidate, so only a name that matches and is directly
    // followed by '=' or a value is returned.
    pending = MatchesName(token, name);
    candidate = token;
  }
  // A name that matched at the very end of the tag is also returned as its own value.
  return pending && !equals ? DecodeValue(candidate) : std::string();
}

}  // namespace zunpa::xml
