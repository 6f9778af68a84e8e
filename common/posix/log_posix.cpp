/*
 * POSIX forms of the file append and the error text. The path is passed to fopen unconverted, and
 * error codes map to strerror messages.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "common/log.h"
#include "common/syserror.h"

namespace zunpa {

bool AppendToFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  FILE* f = fopen(path.c_str(), "ab");
  if (!f) return false;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return true;
}

}  // namespace zunpa

// Code 0 gives "" rather than a message.
std::string ErrorText(unsigned long code) { return code ? strerror(static_cast<int>(code)) : ""; }
std::string LastErrorText() { return ErrorText(static_cast<unsigned long>(errno)); }
