// CXmlReader: a small read-only XML reader for the skin layout files.
//
// It loads a whole file as bytes (no character-set conversion: GBK stays GBK),
// indexes every element in one forward pass without recursion, and offers a
// cursor over the element tree. Names are compared byte for byte and
// case-sensitively; searches run forward only from the cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CXmlReader {
 public:
  // One element of the index. Record 0 stands for the document itself.
  struct Record {
    int32_t start;         // offset of the '<' of the start tag
    int32_t length;        // start tag to end of end tag (start-tag length when not ended)
    uint32_t tagLengths;   // start-tag length (low 22 bits), end-tag length (high 10 bits)
    uint32_t levelFlags;   // nesting level (low 16 bits) and the flags below
    int32_t parent;        // 0 for the root element
    int32_t firstChild;    // 0 if none
    int32_t nextSibling;   // 0 for the last sibling
    int32_t prevSibling;   // for a first child: the last sibling of its list
  };
  static constexpr uint32_t kFirstChild = 0x80000;
  static constexpr uint32_t kNotEnded = 0x100000;
  static constexpr uint32_t kIllFormed = 0x200000;
  static constexpr uint32_t kDocNotWellFormed = 0x800000;
  static constexpr int kPageBits = 16;
  static constexpr int kPageSize = 1 << kPageBits;  // records per page
  // Offsets are signed 32-bit: larger documents are refused (with room for
  // the scanning loops' look-ahead).
  static constexpr size_t kMaxDocumentSize = 0x7FFFFF00;

  CXmlReader();
  ~CXmlReader();
  CXmlReader(const CXmlReader&) = delete;
  CXmlReader& operator=(const CXmlReader&) = delete;

  // Reads the file (GBK path) and parses it; true only when well-formed.
  bool LoadFile(const std::string& path);
  // The same for bytes already in memory (as if read from a file of that size).
  bool LoadBytes(std::string_view bytes);

  void Rewind();
  bool FindNext(std::string_view name);
  bool FindNextChild(std::string_view name);
  bool EnterElement();
  bool LeaveElement();
  std::string GetAttribute(std::string_view name) const;

  bool IsWellFormed() const;
  const std::string& ParseReport() const { return m_error; }

  // Inspection of the index (tests, tools).
  int RecordCount() const { return m_nextFree; }
  int RecordCapacity() const { return m_capacity; }
  int PageTableCapacity() const { return static_cast<int>(m_pages.capacity()); }
  const Record& At(int index) const { return Rec(index); }
  int CurrentPosition() const { return m_current; }
  int ParentPosition() const { return m_parent; }
  int ChildPosition() const { return m_child; }
  // Element name of record `index` as the searches read it.
  std::string_view ElementName(int index) const;

 private:
  friend class XmlParser;
  Record& Rec(int index) { return m_pages[index >> kPageBits][index & (kPageSize - 1)]; }
  const Record& Rec(int index) const { return m_pages[index >> kPageBits][index & (kPageSize - 1)]; }
  void Parse();
  void Reserve(int records);
  int NewRecord() {
    if (m_nextFree >= m_capacity) Grow();
    return m_nextFree++;
  }
  void Grow();
  bool Matches(int index, std::string_view name) const;

  std::string m_doc;  // the file's bytes; a byte 0 ends the document
  std::vector<std::unique_ptr<Record[]>> m_pages;
  std::vector<int> m_pageSizes;  // records allocated in each page
  int m_capacity = 0;
  int m_nextFree = 1;
  int m_parent = 0;
  int m_current = 0;
  int m_child = 0;
  int m_nodeKind = 0;  // 0 none, 1 element
  std::string m_error;
};
