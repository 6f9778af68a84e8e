/*
 * Starts a file with the "open" verb through ShellExecuteExW, asking for the process handle so the
 * caller can wait on it; failure gives null.
 */
#include "win/shell_open.h"

#include <shellapi.h>

HANDLE ShellOpen(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder, int show) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = show;
  return ShellExecuteExW(&info) ? info.hProcess : nullptr;
}
