// Whole-file reading for the tag library files.
#pragma once

#include <string>

namespace taglib {

// Reads the file at a GBK path into `bytes`; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& gbkPath, std::string& bytes);

}  // namespace taglib
