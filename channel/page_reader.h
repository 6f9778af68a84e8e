// Reads a result page back: the page view shows what the page names, the
// picture, where it stands, and the tip line under it.
#pragma once

#include <string>

#include "channel/result_page.h"

struct PageContent {
  std::string picture;  // GBK path of the img element's file
  PageLayout layout = PageLayout::Centred;
  std::string tip;      // GBK; empty when the page has no tip line
};

// False when the text holds no picture element of ours.
bool ReadResultPage(const std::string& pageText, PageContent& content);
