// The template catalogue (libraries/catalogue.tsv): one picture template per
// line, UTF-8, tab-separated: id, channel, capacity, theme, emoji, bg, accent.
#pragma once

#include <map>
#include <string>

namespace services {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

struct TemplateInfo {
  int id = 0;
  bool gift = false;
  int capacity = 0;  // characters the text box takes
  std::string theme, emoji;
  Rgb bg, accent;
};

using Catalogue = std::map<int, TemplateInfo>;

// Lines that are empty, comments ("#") or malformed are skipped.
Catalogue ParseCatalogue(const std::string& text);
bool LoadCatalogue(const std::string& path, Catalogue& out);
bool ParseColour(const std::string& hex, Rgb& out);

}  // namespace services
