// The "HTML Format" clipboard text of a copied picture, as a browser puts it
// there for one selected picture: a header with byte offsets, then an HTML
// document whose fragment is the img element of the downloaded file.
#pragma once

#include <string>

// "file:///C:/folder/1-YU.png" for a GBK Windows path: forward slashes, UTF-8,
// characters that end or break an address escaped ("%20" …).
std::string FileUrl(const std::string& gbkPath);

// The whole clipboard text (UTF-8, no terminating zero) for the picture file.
std::string HtmlClipboardText(const std::string& gbkPicturePath);
