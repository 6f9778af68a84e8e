/*
 * Helpers that tie a process to its program file and session, for checks confining commands to one
 * folder.
 */
#include "updater/win/process_image.h"

#include "win/afx.h"

std::string ProcessImage(HANDLE process) {
  wchar_t path[32768];
  DWORD size = static_cast<DWORD>(sizeof path / sizeof path[0]);
  // The buffer fits the longest extended-length path; on success `size` is the written length
  // without the terminator.
  if (!QueryFullProcessImageNameW(process, 0, path, &size)) return "";
  return Narrow(std::wstring(path, size));
}

bool IsInFolder(const std::string& file, const std::string& folder) {
  std::wstring f = Wide(file), d = Wide(folder);
  // The trailing backslash is required so "C:\App\" cannot match "C:\AppX\a.exe"; only the
  // folder's length of the file is compared, case-insensitively.
  if (d.empty() || d.back() != L'\\' || f.size() <= d.size()) return false;
  return CompareStringOrdinal(f.c_str(), static_cast<int>(d.size()), d.c_str(), static_cast<int>(d.size()), TRUE) ==
         CSTR_EQUAL;
}

bool InOwnSession(DWORD pid) {
  DWORD own = 0, other = 0;
  return ProcessIdToSessionId(GetCurrentProcessId(), &own) && ProcessIdToSessionId(pid, &other) && own == other;
}
