/*
 * Builds and appends diagnostic records. FormatLogRecord makes the stamped bytes, WriteLog appends
 * them to g_strLogFile through the platform's AppendToFile, and Fmt builds printf-style messages
 * to pass in.
 */
#include "common/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string g_strLogFile;

namespace zunpa {

std::string FormatLogRecord(std::time_t when, std::string_view message) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char stamp[64] = {};
  // The leading "\n" starts every record on a new line. %X is the locale's time form.
  std::strftime(stamp, sizeof stamp, "\n%Y/%m/%d %X ", &local);
  std::string text = stamp;
  text += "------";
  text += message;
  // Text mode: every LF is written as CR LF.
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    // Line breaks inside the message are converted too. A CR LF already present becomes CR CR LF.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace zunpa

bool WriteLog(std::string_view message) {
  try {
    std::string record = zunpa::FormatLogRecord(std::time(nullptr), message);
    // The result of AppendToFile is ignored, so only an exception, such as a failed allocation,
    // gives false.
    zunpa::AppendToFile(g_strLogFile, record);  // a file that cannot be opened drops the record
    return true;
  } catch (...) {
    return false;
  }
}

std::string Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures the length, using a copy because it consumes the argument list.
  // An empty result or a format error (n <= 0) gives "".
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    out.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}
