/*
 * Reads a whole file named by a GBK path: the path becomes UTF-16 for std::filesystem, directories
 * are refused, and the size found by seeking to the end sizes a single read.
 */
#include "taglib/file_bytes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/codepage.h"

namespace taglib {

bool ReadFileBytes(const std::string& gbkPath, std::string& bytes) {
  bytes.clear();
  std::u16string wide;
  if (gbkPath.empty() || !zunpa::GbkToUtf16(gbkPath, wide)) return false;
  std::error_code error;
  std::filesystem::path path(wide);
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  std::streamoff size = file.tellg();
  if (size < 0) return false;
  file.seekg(0, std::ios::beg);
  bytes.resize(static_cast<size_t>(size));
  file.read(bytes.data(), size);
  // An empty file reads as true with empty bytes; a short read returns false.
  return file.gcount() == size;
}

}  // namespace taglib
