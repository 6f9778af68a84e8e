// Copy and save of the shown picture: the "HTML Format" text with its byte
// offsets, and the rules of the save name with the replace question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "channel/clipboard_html.h"
#include "channel/picture_save.h"

namespace {

// The number after `key` in the header.
size_t HeaderValue(const std::string& text, const std::string& key) {
  size_t at = text.find(key + ":");
  EXPECT_NE(at, std::string::npos) << key;
  // std::strtoul reads the zero-padded ten digits and stops at the \r that ends the field. For a
  // missing key the recorded failure is followed by 0, so the caller's compare still gets an index
  // inside the text.
  return at == std::string::npos ? 0 : std::strtoul(text.c_str() + at + key.size() + 1, nullptr, 10);
}

TEST(ClipboardHtml, ExactText) {
  const std::string text = HtmlClipboardText("C:\\t\\1-YU.png");
  const std::string fragment = "<img src=\"file:///C:/t/1-YU.png\">";
  const std::string body = "<html>\r\n<body>\r\n<!--StartFragment-->" + fragment + "<!--EndFragment-->\r\n</body>\r\n</html>";
  // The header is 105 bytes: 13 for the Version line, then 22, 20, 26 and 24 for the four
  // ten-digit fields with their names and CRLF. The 36 before the fragment is
  // "<html>\r\n<body>\r\n<!--StartFragment-->" (8 + 8 + 20). The 36 after it is the end marker,
  // CRLF, "</body>\r\n" and "</html>" (18 + 2 + 9 + 7).
  const size_t startFragment = 105 + 36, endFragment = startFragment + fragment.size(),
               endHtml = endFragment + 36;
  char header[200];
  // Every field is printed ten digits wide, so the header stays 105 bytes whatever the offsets
  // are; 200 bytes hold it and the terminating zero.
  std::snprintf(header, sizeof header,
                "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n",
                105, endHtml, startFragment, endFragment);
  EXPECT_EQ(text, header + body);
}

// A non-ASCII folder, a space, % and # all change the fragment's length. Each offset must still
// land on its marker, and EndHTML on the end of the text, so the offsets count bytes of the text
// as produced.
TEST(ClipboardHtml, OffsetsHoldForAnyPath) {
  for (const std::string path : {"C:\\users\\张三\\Temp\\zunpa\\12-YU.png", "Z:\\a b\\%#\\x.gif", "D:\\1-LI.jpg"}) {
    const std::string text = HtmlClipboardText(path);
    size_t startHtml = HeaderValue(text, "StartHTML"), endHtml = HeaderValue(text, "EndHTML");
    size_t startFragment = HeaderValue(text, "StartFragment"), endFragment = HeaderValue(text, "EndFragment");
    EXPECT_EQ(text.compare(startHtml, 6, "<html>"), 0) << path;
    EXPECT_EQ(endHtml, text.size()) << path;
    EXPECT_EQ(text.compare(startFragment, 10, "<img src=\""), 0) << path;
    EXPECT_EQ(text.compare(endFragment, 18, "<!--EndFragment-->"), 0) << path;
  }
}

TEST(ClipboardHtml, FileUrls) {
  EXPECT_EQ(FileUrl("C:\\users\\张三\\1-YU.png"), "file:///C:/users/\xE5\xBC\xA0\xE4\xB8\x89/1-YU.png");
  EXPECT_EQ(FileUrl("Z:\\a b\\%#\\\"<>?.png"), "file:///Z:/a%20b/%25%23/%22%3C%3E%3F.png");
}

TEST(PictureSave, ExtensionRules) {
  struct Case {
    const char* picture;
    const char* chosen;
    const char* saved;
  };
  // The picture's extension, dot included, is appended unless the chosen name already ends with
  // exactly it. The match is case-sensitive, and another extension stays in front of the appended
  // one. A dot in a folder name (T.d) is no extension, so nothing is appended.
  const Case cases[] = {
      {"T\\3-YU.gif", "C:\\My\\card", "C:\\My\\card.gif"},
      {"T\\3-YU.gif", "C:\\My\\card.gif", "C:\\My\\card.gif"},
      {"T\\3-YU.gif", "C:\\My\\card.GIF", "C:\\My\\card.GIF.gif"},  // case counts
      {"T\\3-YU.png", "C:\\My\\card.gif", "C:\\My\\card.gif.png"},
      {"T\\3-LI.jpeg", "C:\\My\\card.jpeg", "C:\\My\\card.jpeg"},   // a five-character extension
      {"T\\3-LI.jpeg", "C:\\My\\card", "C:\\My\\card.jpeg"},
      {"T\\3-YU.png", "C:\\我的图片\\图聊", "C:\\我的图片\\图聊.png"},
      {"T.d\\pic", "C:\\My\\card", "C:\\My\\card"},                 // a file name without an extension
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveTargetPath(c.chosen, PictureExtension(c.picture)), c.saved) << c.picture << " " << c.chosen;
  EXPECT_EQ(PictureExtension("C:\\t\\1-YU.png"), ".png");
  EXPECT_EQ(SaveFilterText(".png"), "*.png|*.png||)");
  EXPECT_EQ(ReplaceQuestionText("C:\\My\\card.gif"), "C:\\My\\card.gif已存在。\n要替换它吗?");
}

struct Disk {
  std::set<std::string> files{"T\\3-YU.gif"};
  std::vector<std::string> asked, copies;
  bool answer = false;
  // The three callbacks answer whether a path exists, copy a file, and ask the replace question.
  // The copy records "from>to", and the question records the path it was asked about and returns
  // answer.
  SaveOperations ops() {
    return {[this](const std::string& p) { return files.count(p) > 0; },
            [this](const std::string& from, const std::string& to) {
              copies.push_back(from + ">" + to);
              // The comma operator inserts the target and then yields true, so every copy succeeds
              // and the copied name exists for later checks.
              return files.insert(to), true;
            },
            [this](const std::string& p) { return asked.push_back(p), answer; }};
  }
};

// The question is asked only when the extension was appended to the typed name and that appended
// name already exists.
TEST(PictureSave, TheReplaceQuestionGuardsAnAppendedName) {
  Disk disk;
  disk.files.insert("C:\\My\\card.gif");
  // The appended name exists: No keeps the file.
  EXPECT_EQ(SavePicture("T\\3-YU.gif", "C:\\My\\card", disk.ops()), SaveResult::Cancelled);
  EXPECT_EQ(disk.asked, std::vector<std::string>{"C:\\My\\card.gif"});
  EXPECT_TRUE(disk.copies.empty());
  // Yes replaces it.
  disk.answer = true;
  // With Yes the copy goes from the picture to the appended name; the earlier No made no copy, so
  // this is the only entry.
  EXPECT_EQ(SavePicture("T\\3-YU.gif", "C:\\My\\card", disk.ops()), SaveResult::Saved);
  EXPECT_EQ(disk.copies, std::vector<std::string>{"T\\3-YU.gif>C:\\My\\card.gif"});
  // The typed name itself was confirmed by the save dialog: no question.
  disk.asked.clear();
  EXPECT_EQ(SavePicture("T\\3-YU.gif", "C:\\My\\card.gif", disk.ops()), SaveResult::Saved);
  EXPECT_TRUE(disk.asked.empty());
  // A new name: no question.
  EXPECT_EQ(SavePicture("T\\3-YU.gif", "C:\\My\\new", disk.ops()), SaveResult::Saved);
  EXPECT_TRUE(disk.asked.empty());
}

}  // namespace
