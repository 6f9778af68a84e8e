/*
 * Fills the portable save operations with Win32 calls: an attribute lookup for existence,
 * CopyFileW with overwrite allowed, and a Yes/No message box owned by owner.
 */
#include "channel/win/picture_save_win.h"

#include "win/afx.h"

SaveOperations WindowsSaveOperations(HWND owner) {
  SaveOperations ops;
  ops.exists = [](const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; };
  ops.copy = [](const std::string& from, const std::string& to) {
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != FALSE;
  };
  ops.askReplace = [owner](const std::string& path) {
    return MessageBoxGbk(owner, ReplaceQuestionText(path), kReplaceQuestionCaption, MB_YESNO | MB_ICONWARNING) ==
           IDYES;
  };
  return ops;
}
