// Diagnostic log: one record per call, appended to the log file.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Full path of the log file (GBK). Empty until the start-up sets it: records
// written before are lost.
extern std::string g_strLogFile;

// Appends one record to the log file. TRUE-like true after the record was
// written or silently dropped (file not writable); false when interrupted.
bool WriteLog(std::string_view message);

// Same with a printf format, e.g. WriteLog(Fmt("删除文件出错 %s", path)).
std::string Fmt(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

namespace zunpa {

// The exact bytes one record adds to the file: a line break, the local time
// stamp "%Y/%m/%d %X ", "------" and the message; every line break is CR LF
// (the file is a text-mode file).
std::string FormatLogRecord(std::time_t when, std::string_view message);

// Writes bytes at the end of the file; opens it shared for reading and writing
// by other processes and creates it when missing. False when it cannot be opened.
bool AppendToFile(const std::string& gbkPath, std::string_view bytes);

}  // namespace zunpa
