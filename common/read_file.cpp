// Reading and removing files named by GBK paths.
#include "common/read_file.h"

#include <cerrno>
#include <cstdio>

#include "common/codepage.h"

namespace {

// On Windows, the GBK path is converted leniently to UTF-16 for _wfopen. Elsewhere it is converted
// to UTF-8.
FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
  std::u16string wide;
  if (!zunpa::GbkToUtf16(path, wide, false)) return nullptr;
  return _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
#else
  return std::fopen(zunpa::GbkToUtf8(path).c_str(), "rb");  // Linux file names are UTF-8
#endif
}

}  // namespace

bool RemoveFile(const std::string& gbkPath) {
#ifdef _WIN32
  std::u16string wide;
  return zunpa::GbkToUtf16(gbkPath, wide, false) && _wremove(reinterpret_cast<const wchar_t*>(wide.c_str())) == 0;
#else
  return std::remove(zunpa::GbkToUtf8(gbkPath).c_str()) == 0;
#endif
}

bool MakeRoomForFile(const std::string& gbkPath) {
  // errno is cleared first, so ENOENT can only come from this removal. A file that was not there
  // counts as room made.
  errno = 0;
  return RemoveFile(gbkPath) || errno == ENOENT;
}

bool ReadWholeFile(const std::string& gbkPath, std::string& bytes, int& error) {
  errno = 0;
  FILE* file = OpenForReading(gbkPath);
  if (!file) {
    // An open failure that leaves errno unset is reported as ENOENT.
    error = errno ? errno : ENOENT;
    return false;
  }
  bytes.clear();
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  bool failed = std::ferror(file) != 0;  // e.g. a folder, which Linux lets fopen open
  // A read error without errno reports EIO. The bytes are emptied, so a caller never gets partial
  // content.
  error = failed ? (errno ? errno : EIO) : 0;
  std::fclose(file);
  if (failed) bytes.clear();
  return !failed;
}
