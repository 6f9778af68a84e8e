// Loading of the active skin's layout file, with the failure box.
#include <windows.h>

#include "common/log.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

bool LoadSkinLayout(const std::string& skinFolder) {
  if (LoadLayoutFile(SkinReader(), skinFolder)) return true;
  std::string path = skinFolder + "config.xml";
  WriteLog(Fmt("加载皮肤失败  %s", path.c_str()));
  MessageBoxGbk(nullptr, "加载皮肤失败！", "Zunpa", MB_ICONERROR);
  // Closing the main window ends the program; before it exists there is none.
  if (HWND main = AfxGetMainWndHandle()) SendMessageW(main, WM_CLOSE, 0, 0);
  return false;
}
