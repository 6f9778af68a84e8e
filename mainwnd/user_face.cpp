/*
 * Builds the open-file filter for the picture types in kTypes and checks a path's extension
 * against the same list, so a type added there is both offered and accepted.
 */
#include "mainwnd/user_face.h"

#include <algorithm>

namespace {
constexpr const char* kTypes[] = {"jpg", "png", "bmp", "gif"};
}

std::string UserFaceFilter() {
  // The combined label, the combined patterns, and one label and pattern pair per type.
  std::string all = "(", patterns, each;
  for (const char* type : kTypes) {
    all += std::string("*.") + type + ",";
    patterns += std::string("*.") + type + ";";
    each += std::string("(*.") + type + ")|*." + type + "|";
  }
  // The list is not empty, so each combined string ends in a separator to drop.
  all.pop_back();
  patterns.pop_back();
  return all + ")|" + patterns + "|" + each + "|";
}

bool UserFaceTypeAccepted(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string type = path.substr(dot + 1);
  // Only ASCII capitals are lowered, so "PNG" matches "png" and other bytes pass unchanged.
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return type == t; });
}
