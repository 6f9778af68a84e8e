// Which program a process runs: the updater ends or signals only processes of
// its own program folder.
#pragma once

#include <windows.h>

#include <string>

// The full path of the process's program file; "" when it cannot be read.
std::string ProcessImage(HANDLE process);
// Whether `file` lies in `folder` (ends with '\') or below it, without regard to case.
bool IsInFolder(const std::string& file, const std::string& folder);
// Whether the process runs in the same session as this one.
bool InOwnSession(DWORD pid);
