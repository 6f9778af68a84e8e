// Loading of the active skin's layout file.
#include <windows.h>

#include "common/codepage.h"
#include "common/log.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

bool LoadSkinLayout(const std::string& skinFolder) {
  std::string path = skinFolder + "config.xml";
  std::u16string wide;
  zunpa::GbkToUtf16(path, wide, false);
  DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(wide.c_str()));
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  AfxMessageBox(nullptr, "加载皮肤失败！", "Zunpa", MB_ICONERROR);
  WriteLog(Fmt("加载皮肤失败  %s", path.c_str()));
  if (HWND main = AfxGetMainWndHandle()) SendMessageW(main, WM_CLOSE, 0, 0);
  return false;
}
