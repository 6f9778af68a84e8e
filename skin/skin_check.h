// The skin checker: reads a skin folder's "config.xml" exactly as every window
// reads its section and reports what each reader gets, every element a reader
// does not find, pictures that are missing or do not decode, panel pictures
// that OleLoadPicture cannot read, and rectangles outside their picture.
#pragma once

#include <string>
#include <vector>

struct SkinCheckResult {
  bool loaded = false;               // config.xml read and well-formed
  std::vector<std::string> lines;    // what the readers get (GBK)
  std::vector<std::string> problems; // empty when the skin is complete (GBK)
};

// `skinFolder` ends with a path separator.
SkinCheckResult CheckSkin(const std::string& skinFolder);
