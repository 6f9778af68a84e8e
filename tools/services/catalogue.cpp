/*
 * Turns tab-separated catalogue text into a map of templates by id, checking each line's fields
 * and both colours, and loads that text from a file.
 */
#include "tools/services/catalogue.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace services {

bool ParseColour(const std::string& hex, Rgb& out) {
  if (hex.size() != 7 || hex[0] != '#') return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(hex.c_str() + 1, &end, 16);
  // strtoul stops at the first non-hex byte, so anything left over rejects the colour; "#FF8000"
  // gives r 1, g 128/255, b 0.
  if (*end) return false;
  out = {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
  return true;
}

Catalogue ParseCatalogue(const std::string& text) {
  Catalogue result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Drops the carriage return of CRLF files, which the binary read keeps.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) f.push_back(field);
    if (f.size() < 7) continue;
    TemplateInfo t;
    t.id = std::atoi(f[0].c_str());
    t.gift = f[1] == "gift";
    t.capacity = std::atoi(f[2].c_str());
    t.theme = f[3];
    t.emoji = f[4];
    if (t.id <= 0 || (f[1] != "chat" && f[1] != "gift") || t.capacity <= 0 || !ParseColour(f[5], t.bg) ||
        !ParseColour(f[6], t.accent))
      continue;
    // A later line with the same id replaces the earlier one.
    result[t.id] = t;
  }
  return result;
}

bool LoadCatalogue(const std::string& path, Catalogue& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = ParseCatalogue(text.str());
  return !out.empty();
}

}  // namespace services
