// Reading a whole file named by a GBK path (wide API on Windows).
#pragma once

#include <string>

// Reads the file into `bytes`. False when it cannot be opened or read (a
// folder, say); `error` then holds the C library's error number.
bool ReadWholeFile(const std::string& gbkPath, std::string& bytes, int& error);
// Same, when the reason does not matter.
inline bool ReadWholeFile(const std::string& gbkPath, std::string& bytes) {
  int error = 0;
  return ReadWholeFile(gbkPath, bytes, error);
}
