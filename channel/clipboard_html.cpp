/*
 * Builds the "HTML Format" clipboard text for one picture. FileUrl turns the GBK path into a UTF-8
 * file address. HtmlClipboardText wraps that address in an img fragment and writes the byte
 * offsets of the document and the fragment into a header.
 */
#include "channel/clipboard_html.h"

#include <cstdio>

#include "common/codepage.h"

std::string FileUrl(const std::string& gbkPath) {
  std::string utf8 = zunpa::GbkToUtf8(gbkPath);
  std::string url = "file:///";
  for (unsigned char c : utf8) {
    if (c == '\\') {
      url += '/';
    } else if (c <= ' ' || c == '%' || c == '#' || c == '"' || c == '<' || c == '>' || c == '?' || c == 0x7F) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    } else {
      url += static_cast<char>(c);
    }
  }
  return url;
}

namespace {

std::string Offset(size_t value) {
  char digits[16];
  // Zero-padded to ten digits, so the header's length is the same for any offset below 10^10.
  std::snprintf(digits, sizeof digits, "%010zu", value);
  return digits;
}

}  // namespace

std::string HtmlClipboardText(const std::string& gbkPicturePath) {
  const std::string before = "<html>\r\n<body>\r\n<!--StartFragment-->";
  const std::string fragment = "<img src=\"" + FileUrl(gbkPicturePath) + "\">";
  const std::string after = "<!--EndFragment-->\r\n</body>\r\n</html>";
  // The header has a fixed length: four offsets of ten digits each.
  auto header = [](size_t startHtml, size_t endHtml, size_t startFragment, size_t endFragment) {
    return "Version:0.9\r\nStartHTML:" + Offset(startHtml) + "\r\nEndHTML:" + Offset(endHtml) +
           "\r\nStartFragment:" + Offset(startFragment) + "\r\nEndFragment:" + Offset(endFragment) + "\r\n";
  };
  // Because the length is fixed, a header built from zeros measures where the HTML starts. All
  // offsets count bytes from the start of the whole text.
  const size_t startHtml = header(0, 0, 0, 0).size();
  const size_t startFragment = startHtml + before.size();
  const size_t endFragment = startFragment + fragment.size();
  const size_t endHtml = endFragment + after.size();
  return header(startHtml, endHtml, startFragment, endFragment) + before + fragment + after;
}
