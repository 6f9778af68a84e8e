// Reading and removing files named by GBK paths (wide API on Windows).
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

// Deletes the file; false when it could not be deleted.
bool RemoveFile(const std::string& gbkPath);
// Deletes a file of that name before a new one is written there; true when
// none is left (deleted, or there was none).
bool MakeRoomForFile(const std::string& gbkPath);
