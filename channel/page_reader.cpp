/*
 * Parses page text written by ResultPageText back into the picture path, its layout and the tip.
 * It matches that function's exact markup, so the two must change together. Every search starts at
 * the first "<img ", so the head and script before it are never matched.
 */
#include "channel/page_reader.h"

namespace {

// The text between `open` and the next `close` after `from`; npos-safe.
bool Between(const std::string& text, const std::string& open, const std::string& close, std::string& out,
             size_t from = 0) {
  size_t begin = text.find(open, from);
  if (begin == std::string::npos) return false;
  begin += open.size();
  size_t end = text.find(close, begin);
  if (end == std::string::npos) return false;
  out = text.substr(begin, end - begin);
  return true;
}

}  // namespace

bool ReadResultPage(const std::string& pageText, PageContent& content) {
  // Reset first, so a failed or partial read never leaves the previous page's path or tip behind.
  content = PageContent();
  size_t img = pageText.find("<img ");
  if (img == std::string::npos) return false;
  if (!Between(pageText, "src = \"file:///", "\"", content.picture, img)) return false;
  std::string style;
  // Third only when the top expression divides by 3; with no style attribute the default Centred
  // stays.
  if (Between(pageText, "style=\"", "\"", style, img))
    content.layout = style.find("this.clientHeight) / 3") != std::string::npos ? PageLayout::Third
                                                                                 : PageLayout::Centred;
  Between(pageText, "<font color=\"#558800\" style=\"font-size:9pt\">", "</font>", content.tip, img);
  return true;
}
