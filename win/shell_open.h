// Starting a program through the shell ("open"), which also asks the user for
// administrator rights when the program's manifest requires them.
#pragma once

#include <windows.h>

#include <string>

// The process handle (the caller closes it), or null when it did not start.
// An empty folder leaves the working folder to the shell.
HANDLE ShellOpen(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder, int show);
