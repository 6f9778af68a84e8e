#include "updater/zip_name.h"

#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Drops one leading piece that the rule removes; false when none is left.
bool DropLeadingPiece(std::string& name) {
  if (name.size() >= 2 && name[1] == ':') {
    name.erase(0, 2);
    return true;
  }
  if (!name.empty() && IsSeparator(name[0])) {
    name.erase(0, 1);
    return true;
  }
  if (name.size() >= 3 && name[0] == '.' && name[1] == '.' && IsSeparator(name[2])) {
    name.erase(0, 3);
    return true;
  }
  for (size_t i = 0; i + 3 < name.size(); ++i) {
    if (IsSeparator(name[i]) && name[i + 1] == '.' && name[i + 2] == '.' && IsSeparator(name[i + 3])) {
      name.erase(0, i + 4);
      return true;
    }
  }
  return false;
}

bool IsAcceptableStep(const std::string& step) {
  bool onlyDotsAndBlanks = true;
  for (unsigned char c : step) {
    if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
    if (c != '.' && c != ' ') onlyDotsAndBlanks = false;
  }
  return !onlyDotsAndBlanks && step.back() != '.' && step.back() != ' ';
}

}  // namespace

std::string SafeEntryName(std::string_view entryName) {
  std::string name(entryName);
  while (DropLeadingPiece(name)) {
  }
  if (name.size() > kMaxEntryName) name.resize(kMaxEntryName);
  return name;
}

std::optional<std::string> ResolveInsideFolder(std::string_view safeName) {
  std::vector<std::string> steps;
  size_t begin = 0;
  while (begin <= safeName.size()) {
    size_t end = begin;
    while (end < safeName.size() && !IsSeparator(safeName[end])) ++end;
    std::string step(safeName.substr(begin, end - begin));
    begin = end + 1;
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      if (steps.empty()) return std::nullopt;
      steps.pop_back();
      continue;
    }
    if (!IsAcceptableStep(step)) return std::nullopt;
    steps.push_back(std::move(step));
  }
  std::string path;
  for (const std::string& step : steps) path += (path.empty() ? "" : "\\") + step;
  return path;
}
