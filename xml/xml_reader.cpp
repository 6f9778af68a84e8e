// CXmlReader: loading, the one-pass element index and the cursor.
#include "xml/xml_reader.h"

#include <algorithm>
#include <cstring>

#include "common/read_file.h"
#include "xml/xml_text.h"

using namespace zunpa::xml;

namespace {

constexpr uint32_t kStartTagMask = 0x3FFFFF;
constexpr uint32_t kLevelMask = 0xFFFF;

uint32_t StartTagLength(const CXmlReader::Record& r) { return r.tagLengths & kStartTagMask; }

std::string SystemMessage(int error) {
  std::string text = std::strerror(error);
  return text.substr(0, text.find_first_of("\r\n"));
}

// "<prefix>'<name>' at offset <offset><suffix>"
std::string NameAtOffset(const char* prefix, std::string_view name, int offset, const char* suffix = "") {
  return std::string(prefix) + "'" + std::string(name) + "' at offset " + std::to_string(offset) + suffix;
}

}  // namespace

// The element pass: tokenises the document node by node and links one record
// per start tag, with an explicit stack of open elements (no recursion).
class XmlParser {
 public:
  explicit XmlParser(CXmlReader& reader) : m_reader(reader), m_s(reader.m_doc.c_str()) {
    m_open.reserve(6 + 1);
    m_open.emplace_back();
  }

  // Returns the root element (0 when there is none).
  int Run() {
    int pos = 0;
    for (;;) {
      // Text and whitespace are skipped: step to the next '<' here; tags,
      // the common nodes, are read in line.
      pos = SkipTo(m_s, pos, kEndsText);
      char next = m_s[pos] == 0 ? 0 : m_s[pos + 1];
      Node node;
      if (IsNameStart(next))
        ReadStartTag(m_s, pos, node);
      else if (next == '/')
        ReadEndTag(m_s, pos, node);
      else
        Tokenise(m_s, pos, node);
      switch (node.kind) {
        case NodeKind::End:
          while (m_open.size() > 1) {
            OpenTag e = m_open.back();
            m_open.pop_back();
            CloseNotEnded(e);
            if (m_error.empty())
              m_error = NameAtOffset("Element ", ReportName(e), m_reader.Rec(e.index).start, " not ended");
          }
          FinishChildren(m_open.back());
          return m_root;
        case NodeKind::Element:
          StartTag(node);
          break;
        case NodeKind::EndTag:
          EndTag(node);
          break;
        case NodeKind::Error:
          MarkError();
          if (m_error.empty()) m_error = ErrorText(node);
          break;
        default:
          break;
      }
      pos = node.end;
    }
  }

  std::string& Error() { return m_error; }

 private:
  // An open element (m_open[0] stands for the document, record 0) and the
  // ends of its child list; the first child's link to the last is written
  // when the element closes.
  struct OpenTag {
    int index = 0;
    int firstChild = 0;
    int lastChild = 0;
    std::string_view name;  // as the searches read it, for matching end tags
    int nameEnd = 0;        // end of the name as written (cut at whitespace, '/' or '>'), for reports
  };

  // The start tag's name as reports show it.
  std::string_view ReportName(const OpenTag& e) const {
    int nameStart = m_reader.Rec(e.index).start + 1;
    return std::string_view(m_s + nameStart, e.nameEnd - nameStart);
  }

  void MarkError() {
    m_reader.Rec(0).levelFlags |= CXmlReader::kDocNotWellFormed;
    m_reader.Rec(m_open.back().index).levelFlags |= CXmlReader::kIllFormed;
  }

  void StartTag(const Node& node) {
    OpenTag& parent = m_open.back();
    int index = m_reader.NewRecord();
    CXmlReader::Record& r = m_reader.Rec(index);
    uint32_t tagLength = static_cast<uint32_t>(node.end - node.start) & kStartTagMask;
    r.start = node.start;
    r.length = static_cast<int32_t>(tagLength);
    r.tagLengths = tagLength;
    r.levelFlags = static_cast<uint32_t>(m_open.size() - 1) & kLevelMask;
    r.parent = parent.index;
    r.firstChild = 0;
    r.nextSibling = 0;
    if (parent.firstChild == 0) {
      m_reader.Rec(parent.index).firstChild = index;
      parent.firstChild = index;
      r.prevSibling = index;
      r.levelFlags |= CXmlReader::kFirstChild;
    } else {
      m_reader.Rec(parent.lastChild).nextSibling = index;
      r.prevSibling = parent.lastChild;
    }
    parent.lastChild = index;
    if (m_root == 0) m_root = index;
    if (node.empty) return;
    if (m_open.size() == m_open.capacity()) m_open.reserve(m_open.capacity() * 2 + 6);
    OpenTag& open = m_open.emplace_back();  // filled in place: a copied entry stalls the stores
    open.index = index;
    open.name = std::string_view(m_s + node.nameStart, node.searchNameEnd - node.nameStart);
    open.nameEnd = node.nameEnd;
  }

  void EndTag(const Node& node) {
    std::string_view name(m_s + node.nameStart, node.nameEnd - node.nameStart);
    size_t depth = m_open.size();
    while (depth > 1 && !MatchesName(m_open[depth - 1].name, name)) --depth;
    if (depth == 1) {
      MarkError();
      if (m_error.empty()) m_error = NameAtOffset("No start tag for end tag ", name, node.start);
      return;
    }
    const OpenTag& matched = m_open[depth - 1];
    CXmlReader::Record& m = m_reader.Rec(matched.index);
    uint32_t endLength = static_cast<uint32_t>(node.end - node.start);
    m.length = node.end - m.start;
    m.tagLengths = (m.tagLengths & kStartTagMask) | ((endLength & 0x3FF) << 22);
    while (m_open.size() > depth) {
      OpenTag inner = m_open.back();
      m_open.pop_back();
      CloseNotEnded(inner);
      if (m_error.empty())
        m_error = NameAtOffset("End tag ", name, node.nameStart - 1, " does not match start tag ") +
                  NameAtOffset("", ReportName(inner), m_reader.Rec(inner.index).start);
    }
    FinishChildren(m_open.back());
    m_open.pop_back();
  }

  // The first child of a closing element learns the last one.
  void FinishChildren(const OpenTag& e) {
    if (e.firstChild != 0) m_reader.Rec(e.firstChild).prevSibling = e.lastChild;
  }

  // An element that never got its end tag (already off the stack): its
  // children follow it as siblings under the open element.
  void CloseNotEnded(const OpenTag& tag) {
    int index = tag.index;
    CXmlReader::Record& e = m_reader.Rec(index);
    m_reader.Rec(0).levelFlags |= CXmlReader::kDocNotWellFormed;
    e.levelFlags |= CXmlReader::kNotEnded;
    e.tagLengths &= kStartTagMask;
    e.length = static_cast<int32_t>(e.tagLengths);
    if (tag.firstChild != 0) {
      int first = tag.firstChild;
      m_reader.Rec(first).levelFlags &= ~CXmlReader::kFirstChild;
      m_reader.Rec(first).prevSibling = index;
      for (int c = first; c != 0; c = m_reader.Rec(c).nextSibling) {
        CXmlReader::Record& child = m_reader.Rec(c);
        child.parent = e.parent;
        uint32_t level = child.levelFlags & kLevelMask;
        child.levelFlags = (child.levelFlags & ~kLevelMask) | ((level - 1) & kLevelMask);
      }
      e.nextSibling = first;
      e.firstChild = 0;
      m_open.back().lastChild = tag.lastChild;
    }
    if (e.levelFlags & CXmlReader::kIllFormed) {
      e.levelFlags &= ~CXmlReader::kIllFormed;
      m_reader.Rec(e.parent).levelFlags |= CXmlReader::kIllFormed;
    }
  }

  CXmlReader& m_reader;
  const char* m_s;
  std::vector<OpenTag> m_open;  // open elements, innermost last
  int m_root = 0;
  std::string m_error;  // the first element-level error
};

CXmlReader::CXmlReader() { Parse(); }

CXmlReader::~CXmlReader() = default;

bool CXmlReader::LoadFile(const std::string& path) {
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(path, bytes, error)) {
    m_error = SystemMessage(error);
    return false;
  }
  return LoadBytes(bytes);
}

bool CXmlReader::LoadBytes(std::string_view bytes) {
  if (bytes.size() > kMaxDocumentSize) {  // offsets are 32-bit
    m_doc.clear();
    m_error.clear();
    Parse();
    m_error = std::to_string(bytes.size()) + " bytes, Document too large";
    return false;
  }
  m_doc.assign(bytes.data(), bytes.size());
  m_error = std::to_string(m_doc.size()) + " bytes";
  Parse();
  return IsWellFormed();
}

void CXmlReader::Parse() {
  std::string preParse = m_error;
  m_parent = m_current = m_child = 0;
  m_nodeKind = 0;
  m_nextFree = 1;
  // Room for one record per 64 bytes of text; pages of an earlier document
  // are used again when they are enough.
  int wanted = static_cast<int>(m_doc.size() / 64) + 8;
  if (m_capacity > 4 * wanted + kPageSize) {
    m_pages.clear();
    m_pageSizes.clear();
    m_capacity = 0;
  }
  Reserve(wanted);
  Rec(0) = Record{};

  std::string error;
  if (m_doc.empty()) {
    error = "Empty document";
  } else {
    XmlParser parser(*this);
    int root = parser.Run();
    error = std::move(parser.Error());
    Rec(0).length = static_cast<int32_t>(m_doc.size());
    if (root != 0) {
      Rec(0).firstChild = root;
      if (Rec(root).nextSibling != 0) error = "Root element has sibling";
    } else {
      error = "No root element";
    }
  }
  m_parent = m_current = m_child = 0;
  if (preParse.empty())
    m_error = error;
  else
    m_error = error.empty() ? preParse : preParse + ", " + error;
}

// Makes the storage hold at least `records` records, adding pages (the last
// page may be partly allocated; it is completed before a new page starts).
void CXmlReader::Reserve(int records) {
  if (records <= m_capacity) return;
  size_t lastNeeded = static_cast<size_t>(records - 1) >> kPageBits;
  if (lastNeeded + 1 > m_pages.capacity()) {
    m_pages.reserve(2 * lastNeeded + 4);
    m_pageSizes.reserve(2 * lastNeeded + 4);
  }
  if (!m_pages.empty()) {
    size_t last = m_pages.size() - 1;
    int want = last == lastNeeded ? records - static_cast<int>(last << kPageBits) : kPageSize;
    if (want > m_pageSizes[last]) {
      std::unique_ptr<Record[]> page(new Record[want]);
      std::copy_n(m_pages[last].get(), m_pageSizes[last], page.get());
      m_pages[last] = std::move(page);
      m_pageSizes[last] = want;
    }
  }
  while (m_pages.size() <= lastNeeded) {
    size_t index = m_pages.size();
    int size = index == lastNeeded ? records - static_cast<int>(index << kPageBits) : kPageSize;
    m_pages.emplace_back(new Record[size]);
    m_pageSizes.push_back(size);
  }
  m_capacity = static_cast<int>((m_pages.size() - 1) << kPageBits) + m_pageSizes.back();
}

// Grows to 1.5 times the records in use, but never past the next page.
void CXmlReader::Grow() {
  long long wanted = std::max<long long>(m_nextFree + 1LL, m_nextFree * 3LL / 2);
  long long limit = static_cast<long long>(m_pages.size() + 1) << kPageBits;
  Reserve(static_cast<int>(std::min(wanted, limit)));
}

std::string_view CXmlReader::ElementName(int index) const {
  if (index <= 0 || index >= m_nextFree) return {};
  const Record& r = Rec(index);
  const char* s = m_doc.c_str();
  int end = r.start + static_cast<int>(StartTagLength(r));
  int p = r.start + 1;
  while (p < end && IsSpace(s[p])) ++p;
  int begin = p;
  if (p < end && s[p] != 0) p = Step(s, p);
  while (p < end && !EndsSearchName(s[p])) p = Step(s, p);
  return std::string_view(s + begin, std::min(p, end) - begin);
}

bool CXmlReader::Matches(int index, std::string_view name) const {
  if (name.empty()) return true;
  return MatchesName(ElementName(index), name);
}

void CXmlReader::Rewind() {
  m_parent = m_current = m_child = 0;
  m_nodeKind = 0;
}

bool CXmlReader::FindNext(std::string_view name) {
  int i = m_current != 0 ? Rec(m_current).nextSibling : Rec(m_parent).firstChild;
  for (; i != 0; i = Rec(i).nextSibling) {
    if (Matches(i, name)) {
      m_current = i;
      m_parent = Rec(i).parent;
      m_child = 0;
      m_nodeKind = 1;
      return true;
    }
  }
  return false;
}

bool CXmlReader::FindNextChild(std::string_view name) {
  if (m_current == 0 && !FindNext({})) return false;
  int i = m_child != 0 ? Rec(m_child).nextSibling : Rec(m_current).firstChild;
  for (; i != 0; i = Rec(i).nextSibling) {
    if (Matches(i, name)) {
      m_child = i;
      return true;
    }
  }
  return false;
}

bool CXmlReader::EnterElement() {
  if (m_current == 0 || m_nodeKind != 1) return false;
  m_parent = m_current;
  m_current = m_child;
  m_child = 0;
  m_nodeKind = m_current != 0 ? 1 : 0;
  return true;
}

bool CXmlReader::LeaveElement() {
  if (m_parent == 0) return false;
  m_child = m_current;
  m_current = m_parent;
  m_parent = Rec(m_parent).parent;
  m_nodeKind = 1;
  return true;
}

std::string CXmlReader::GetAttribute(std::string_view name) const {
  if (m_current == 0 || m_nodeKind != 1 || name.empty()) return {};
  const Record& r = Rec(m_current);
  return FindAttribute(std::string_view(m_doc.c_str() + r.start, StartTagLength(r)), name);
}

bool CXmlReader::IsWellFormed() const {
  const Record& doc = Rec(0);
  return m_nextFree > 1 && !(doc.levelFlags & kDocNotWellFormed) && doc.firstChild != 0 &&
         Rec(doc.firstChild).nextSibling == 0;
}
