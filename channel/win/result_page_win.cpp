/*
 * Writes and checks result page files through the wide-character Windows file calls, and shows the
 * refresh failure box owned by the panel window given at construction or through SetOwner.
 */
#include "channel/win/result_page_win.h"

#include <shlwapi.h>

#include "win/afx.h"

bool WinResultPageHost::FileExists(const std::string& path) {
  return !path.empty() && PathFileExistsW(Wide(path).c_str());
}

// CREATE_ALWAYS truncates an existing page; success needs every byte written, so a short write
// returns false although the file stays.
bool WinResultPageHost::WritePage(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

void WinResultPageHost::ShowRefreshFailureBox(const std::string& text) {
  MessageBoxGbk(owner_, text, "Zunpa", MB_OK | MB_ICONWARNING);
}
