// CXmlReader: loading reports, tokenising rules, navigation and attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "xml/xml_reader.h"

namespace {

// Expected values must be GBK bytes, the encoding the reader returns, so UTF-8 literals are
// converted first.
std::string Gbk(const char8_t* utf8) { return zunpa::Utf8ToGbk(reinterpret_cast<const char*>(utf8)); }

// One load: the bytes, whether they are well formed, and the exact ParseReport text.
struct LoadCase {
  std::string text;
  bool wellFormed;
  std::string report;
};

TEST(XmlReaderLoad, ReportsAndWellFormedness) {
  // A report is the byte count, then for a failure ", " and a message with byte offsets. The count
  // covers every byte, but parsing stops at the first zero byte, so "<a/>\0<b/>" is well formed at
  // 9 bytes while "\0<a/>" has no root. A quoted '>' does not end a tag.
  const std::vector<LoadCase> cases = {
      {"<a/>", true, "4 bytes"},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<config/>\r\n", true, "52 bytes"},
      {"", false, "0 bytes, Empty document"},
      {"<a><b></a>", false, "10 bytes, End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
      {"<a/><b/>", false, "8 bytes, Root element has sibling"},
      {"<!-- only a comment -->", false, "23 bytes, No root element"},
      {"   ", false, "3 bytes, No root element"},
      {std::string("\0<a/>", 5), false, "5 bytes, No root element"},
      {std::string("<a/>\0<b/>", 9), true, "9 bytes"},
      {"<a></b></a>", false, "11 bytes, No start tag for end tag 'b' at offset 3"},
      {"<a></></a>", false, "10 bytes, No start tag for end tag '' at offset 3"},
      {"<a[1]></a></a[1]>", false, "17 bytes, No start tag for end tag 'a' at offset 6"},
      {"<a></a[1]>", true, "10 bytes"},
      {"<a><b>", false, "6 bytes, Root element has sibling"},
      {"<a>", false, "3 bytes, Element 'a' at offset 0 not ended"},
      {"<a><b><c></a>", false, "13 bytes, End tag 'a' at offset 10 does not match start tag 'c' at offset 6"},
      // Reports name a start tag as written: cut at whitespace, '/' or '>' only.
      {"<a=b>", false, "5 bytes, Element 'a=b' at offset 0 not ended"},
      {"<x><a?b\tc></x>", false, "14 bytes, End tag 'x' at offset 11 does not match start tag 'a?b' at offset 3"},
      {"<a\\b/c>", false, "7 bytes, Element 'a\\b' at offset 0 not ended"},
      {"<a x='1", false, "7 bytes, No root element"},
      {"<a><b x='1", false, "10 bytes, Element tag at offset 3 unterminated"},
      {"<a></a", false, "6 bytes, Element end tag at offset 3 unterminated"},
      {"<a><!-- x </a>", false, "14 bytes, Comment at offset 3 unterminated"},
      {"<a><![CDATA[ x </a>", false, "19 bytes, CDATA Section at offset 3 unterminated"},
      {"<a><? x </a>", false, "12 bytes, Processing instruction at offset 3 unterminated"},
      {"<a/><!DOCTYPE a [ <!ENTITY x \"y>", false, "32 bytes, Doctype at offset 4 unterminated"},
      {"<a><1/></a>", false, "11 bytes, Incorrect tag name character at offset 3"},
      {"<a><!x></a>", false, "11 bytes, Incorrect ! tag at offset 3"},
      {"<a><!-x></a>", false, "12 bytes, Incorrect comment tag at offset 3"},
      {"<a><![x></a>", false, "12 bytes, Incorrect tag at offset 3"},
      {"<a/><", false, "5 bytes, tag at offset 4 unterminated"},
      // Forms a general parser treats differently.
      {"<a x=\"1>2\"/>", true, "12 bytes"},
      // "==": the second '=' does not count, so the quote opens no value and '>' ends the tag.
      {"<r><a x==\"v>\"</a></r>", true, "21 bytes"},
      {"<a x=1 y/>", false, "10 bytes, Element 'a' at offset 0 not ended"},
      {"<a x=1/></a>", true, "12 bytes"},
      {"<a x=\"1\"/>", true, "10 bytes"},
      {"<a />", true, "5 bytes"},
      {"<a b></a b>", true, "11 bytes"},
      {"<a><b></b ></a>", true, "15 bytes"},
      {"<a><![CDATA[</a>]]></a>", true, "23 bytes"},
      {"<a><!-- </a> --></a>", true, "20 bytes"},
      {"<!DOCTYPE a [ <!ENTITY x \"y>z\"> <!-- > --> ]><a/>", true, "49 bytes"},
      {"<a>x < y</a>", false, "12 bytes, Incorrect tag name character at offset 5"},
      // A GBK lead byte takes the next byte with it: the quote is no quote.
      {"<a x=\"\x81\"/>\"/>", true, "13 bytes"},
  };
  // LoadBytes's result, IsWellFormed and ParseReport must agree for each case.
  for (const auto& c : cases) {
    CXmlReader reader;
    EXPECT_EQ(reader.LoadBytes(c.text), c.wellFormed) << c.text;
    EXPECT_EQ(reader.IsWellFormed(), c.wellFormed) << c.text;
    EXPECT_EQ(reader.ParseReport(), c.report) << c.text;
  }
}

TEST(XmlReaderLoad, ConstructedEmptyAndFiles) {
  CXmlReader reader;
  // A reader that has loaded nothing reports "Empty document" with no byte count.
  EXPECT_FALSE(reader.IsWellFormed());
  EXPECT_EQ(reader.ParseReport(), "Empty document");

  EXPECT_FALSE(reader.LoadFile(std::string(ZUNPA_TEST_DATA) + "/xml/no-such-file.xml"));
  // A missing file's report depends on the system, so the test checks only that it is non-empty
  // and on one line.
  EXPECT_FALSE(reader.ParseReport().empty());
  EXPECT_EQ(reader.ParseReport().find_first_of("\r\n"), std::string::npos);

  EXPECT_TRUE(reader.LoadFile(std::string(ZUNPA_TEST_DATA) + "/xml/small.xml"));
  EXPECT_TRUE(reader.FindNext("config"));
  // A failed load replaces the earlier document, so "config" can no longer be found.
  EXPECT_FALSE(reader.LoadFile(std::string(ZUNPA_TEST_DATA) + "/xml/empty.xml"));
  EXPECT_EQ(reader.ParseReport(), "0 bytes, Empty document");
  EXPECT_FALSE(reader.FindNext("config"));  // replaced wholesale

  // Offsets are 32-bit: a larger document is refused before a byte of it is read.
  EXPECT_TRUE(reader.LoadFile(std::string(ZUNPA_TEST_DATA) + "/xml/small.xml"));
  // The view claims 3 << 30 = 3221225472 bytes over a one-byte string, so the reader must refuse
  // it on size alone; reading any of it would go past the string.
  const char* nothing = "";
  EXPECT_FALSE(reader.LoadBytes(std::string_view(nothing, size_t{3} << 30)));
  EXPECT_EQ(reader.ParseReport(), "3221225472 bytes, Document too large");
  EXPECT_FALSE(reader.IsWellFormed());
  EXPECT_FALSE(reader.FindNext("config"));
}

TEST(XmlReaderRecords, TreeLinksAndLengths) {
  CXmlReader reader;
  ASSERT_TRUE(reader.LoadBytes("<r><a></a><b/><c x='1'>t</c></r>"));
  ASSERT_EQ(reader.RecordCount(), 5);
  // Records are in document order: 0 the document, 1 r, 2 a, 3 b, 4 c.
  const auto& doc = reader.At(0);
  EXPECT_EQ(doc.firstChild, 1);
  EXPECT_EQ(doc.length, 32);
  const auto& r = reader.At(1);
  EXPECT_EQ(r.length, 32);
  // The start tag length "<r>" = 3 sits in the low bits and the end tag length "</r>" = 4 is
  // shifted up by 22.
  EXPECT_EQ(r.tagLengths, 3u | (4u << 22));
  EXPECT_EQ(r.firstChild, 2);
  const auto& a = reader.At(2);
  EXPECT_EQ(a.levelFlags, 1u | CXmlReader::kFirstChild);
  // Through the first child's prevSibling the last sibling is reached in one step.
  EXPECT_EQ(a.prevSibling, 4);  // first child points at the last sibling
  EXPECT_EQ(a.nextSibling, 3);
  EXPECT_EQ(reader.At(3).length, 4);           // <b/>
  EXPECT_EQ(reader.At(3).tagLengths, 4u);      // no end tag
  EXPECT_EQ(reader.At(4).prevSibling, 3);
  // "<c x='1'>t</c>" is 9 + 1 + 4 = 14 bytes.
  EXPECT_EQ(reader.At(4).length, 14);

  // Not ended: the children follow as siblings, the flags are set.
  ASSERT_FALSE(reader.LoadBytes("<r><a><b/><c/></r>"));
  EXPECT_TRUE(reader.At(0).levelFlags & CXmlReader::kDocNotWellFormed);
  EXPECT_TRUE(reader.At(2).levelFlags & CXmlReader::kNotEnded);
  EXPECT_EQ(reader.At(2).firstChild, 0);
  EXPECT_EQ(reader.At(2).nextSibling, 3);
  EXPECT_EQ(reader.At(3).parent, 1);
  EXPECT_EQ(reader.At(4).parent, 1);
  EXPECT_EQ(reader.At(reader.At(1).firstChild).prevSibling, 4);
}

TEST(XmlReaderRecords, PagedGrowth) {
  // Many empty elements in little text: the storage grows page by page.
  std::string text = "<r>";
  for (int i = 0; i < 200000; ++i) text += "<a/>";
  text += "</r>";
  CXmlReader reader;
  ASSERT_TRUE(reader.LoadBytes(text));
  EXPECT_EQ(reader.RecordCount(), 200002);
  EXPECT_GE(reader.RecordCapacity(), 200002);
  EXPECT_LT(reader.RecordCapacity(), 4 * CXmlReader::kPageSize);
  ASSERT_TRUE(reader.FindNext("r"));
  int count = 0;
  while (reader.FindNextChild("a")) ++count;
  EXPECT_EQ(count, 200000);
}

// Steps on one reader; each returns its result as text.
std::vector<std::string> Walk(CXmlReader& reader, const std::vector<std::string>& steps) {
  // A step's argument is the text after its first ':'. Steps without one get the whole step, which
  // goes unused. Rewind yields "-", attr yields the value, or "" when it is absent, and an unknown
  // step yields "false".
  std::vector<std::string> out;
  for (const auto& step : steps) {
    auto arg = step.substr(step.find(':') + 1);
    bool ok = false;
    if (step == "rewind") {
      reader.Rewind();
      out.push_back("-");
      continue;
    }
    if (step.rfind("next:", 0) == 0) ok = reader.FindNext(arg);
    else if (step.rfind("child:", 0) == 0) ok = reader.FindNextChild(arg);
    else if (step == "enter") ok = reader.EnterElement();
    else if (step == "leave") ok = reader.LeaveElement();
    else if (step.rfind("attr:", 0) == 0) {
      out.push_back(reader.GetAttribute(arg));
      continue;
    }
    out.push_back(ok ? "true" : "false");
  }
  return out;
}

struct WalkCase {
  std::string text;
  std::vector<std::string> steps;
  std::vector<std::string> expected;
};

TEST(XmlReaderNavigation, ForwardOnlySearches) {
  // Searches are case-sensitive and only go forward: a second "next:config" fails. A wanted name
  // such as "a[2]" or "a b" matches element a, but "a" does not match "ab".
  const std::vector<WalkCase> cases = {
      {"<config><a/><b x=\"1\"/></config>",
       {"next:config", "child:b", "enter", "attr:x", "leave", "child:a"},
       {"true", "true", "true", "1", "true", "false"}},
      {"<config/>", {"next:Config", "next:config", "next:config"}, {"false", "true", "false"}},
      // FindNextChild without a current element first takes the next element.
      {"<config><a/></config>", {"child:a", "attr:x", "enter", "leave", "leave"},
       {"true", "", "true", "true", "false"}},
      // An empty name matches the next element.
      {"<r><a/><b/></r>", {"next:", "child:", "child:", "child:"}, {"true", "true", "true", "false"}},
      // Leaving keeps the child position on the element just read.
      {"<r><s><p/><q/></s><t/></r>",
       {"next:r", "child:s", "enter", "child:q", "enter", "leave", "child:p", "leave", "child:t", "child:s"},
       {"true", "true", "true", "true", "true", "true", "false", "true", "true", "false"}},
      // Entering an element without a chosen child, then searching its children.
      {"<r><s><p/></s></r>", {"next:r", "enter", "next:s", "enter", "next:p", "attr:x", "leave", "leave", "leave"},
       {"true", "true", "true", "true", "true", "", "true", "true", "false"}},
      {"<r/>", {"enter", "leave", "next:r", "enter", "enter", "child:x"}, {"false", "false", "true", "true", "false", "false"}},
      // Name rule: prefix of the wanted name followed by ' ', '=', '/', '[' or ']'.
      {"<r><a/><ab/></r>", {"next:r", "child:a[2]", "child:ab", "rewind", "next:r", "child:a b"},
       {"true", "true", "true", "-", "true", "true"}},
      {"<r><ab/></r>", {"next:r", "child:a"}, {"true", "false"}},
      {"<r><a\\b/></r>", {"next:r", "child:a"}, {"true", "true"}},
  };
  for (const auto& c : cases) {
    CXmlReader reader;
    // The result of LoadBytes is not checked here, and each case uses a fresh reader.
    reader.LoadBytes(c.text);
    EXPECT_EQ(Walk(reader, c.steps), c.expected) << c.text;
  }
}

TEST(XmlReaderNavigation, GbkNamesAndValues) {
  // Trail bytes '\', '[' and ']' belong to their characters.
  const std::string slash = "a\x81\x5C";  // a乗
  const std::string open = "\x81\x5B";    // 乕
  const std::string close = "\x81\x5D";   // 乚
  const std::string text = "<r><" + slash + " v=\"" + open + close + "\"/><" + "b" + close + "/></r>";
  CXmlReader reader;
  ASSERT_TRUE(reader.LoadBytes(text)) << reader.ParseReport();
  EXPECT_EQ(Walk(reader, {"next:r", "child:a", "child:" + slash, "enter", "attr:v", "leave", "child:b"}),
            (std::vector<std::string>{"true", "false", "true", "true", open + close, "true", "false"}));
  EXPECT_EQ(Walk(reader, {"rewind", "next:r", "child:b" + close}),
            (std::vector<std::string>{"-", "true", "true"}));
  // This checks the conversion itself before GBK is used in the values below.
  EXPECT_EQ(Gbk(u8"中文"), "\xD6\xD0\xCE\xC4");
  ASSERT_TRUE(reader.LoadBytes("<r t=\"" + Gbk(u8"图聊") + "\"/>"));
  EXPECT_EQ(Walk(reader, {"next:r", "attr:t"}), (std::vector<std::string>{"true", Gbk(u8"图聊")}));
}

TEST(XmlReaderAttributes, LookupAndDecoding) {
  // Only the five named entities are decoded, along with decimal and lower-case "&#x" references,
  // which become GBK bytes: &#20013; gives D6 D0. &#0;, eight digits and a surrogate stay as
  // written. In "&#65x;" the text after the digits up to ';' is dropped. A name matches whole
  // ("xx" is not x), a bare attribute returns its own name, and after "x=" the second '=' belongs
  // to the value.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"x='a&amp;b'", "a&b"},
      {"x=\"&#65;\"", "A"},
      {"x=\"&#x41;\"", "A"},
      {"x=\"&#X41;\"", "&#X41;"},
      {"x=\"&unknown;\"", "&unknown;"},
      {"x=\"&lt;&gt;&apos;&quot;\"", "<>'\""},
      {"x=\"&amp\"", "&amp"},
      {"x=\"&#0;\"", "&#0;"},
      {"x=\"&#;\"", "&#;"},
      {"x=\"&#12345678;\"", "&#12345678;"},
      {"x=\"&#65x;\"", "A"},
      {"x=\"&#20013;\"", "\xD6\xD0"},  // 中
      {"x=\"&#xD800;\"", "&#xD800;"},
      {"x=\"1>2\"", "1>2"},
      {"x = \"spaced\"", "spaced"},
      {"y=\"2\" x=3", "3"},
      {"xx=\"no\" x=\"yes\"", "yes"},
      {"x", "x"},
      {"x y=1", "x"},
      {"y=\"x\"", ""},
      {"x==\"v\"", "=\"v\""},
  };
  for (const auto& [attrs, expected] : values) {
    CXmlReader reader;
    reader.LoadBytes("<a " + attrs + " />");
    reader.FindNext("a");
    EXPECT_EQ(reader.GetAttribute("x"), expected) << attrs;
  }
  CXmlReader reader;
  // The tag is not ended, yet its attributes can still be read.
  reader.LoadBytes("<a x=1 y>");
  reader.FindNext("a");
  EXPECT_EQ(reader.GetAttribute("x"), "1");
  EXPECT_EQ(reader.GetAttribute("y"), "y");
  EXPECT_EQ(reader.GetAttribute(""), "");
  // After Rewind there is no current element, so the lookup returns "".
  reader.Rewind();
  EXPECT_EQ(reader.GetAttribute("x"), "");
}

}  // namespace
