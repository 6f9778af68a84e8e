// Installation of the downloaded packages: verification against the signed
// statement, unpacking, the recorded versions, the registry script, and the
// restart of the main program.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "common/log.h"
#include "common/read_file.h"
#include "common/syserror.h"
#include "updater/win/run_pulic.h"
#include "updater/win/updater_engine.h"

namespace {

const struct {
  const char *failure, *success;
} kInstallTexts[kPackageCount] = {
    {"主程序升级文件解压失败", "主程序升级文件解压成功"},
    {"图聊标签升级文件解压失败", "图聊标签升级文件解压成功"},
    {"图礼标签升级文件解压失败", "图礼标签升级文件解压成功"},
};

bool Exists(const std::string& path) { return PathFileExistsW(Wide(path).c_str()) != FALSE; }

}  // namespace

bool CUpdater::VerifyPackageFile(const std::string& packageFile, int package) {
  std::string statement;
  StatementError result = StatementError::Missing;
  if (ReadWholeFile(packageFile + ".sig", statement))
    result = VerifyPackage(packageFile, statement, package, m_strServerVersion[package], m_publicKey);
  if (result != StatementError::None)
    WriteLog(Fmt("升级文件验证失败 %s: %s", packageFile.c_str(), StatementErrorText(result)));
  return result == StatementError::None;
}

bool CUpdater::InstallPackages() {
  bool result = true;
  for (int p : {kGiftLibrary, kChatLibrary, kMainProgram}) {
    if (!Exists(m_strPackageFile[p])) continue;
    std::string destination = m_strAppFolder;
    if (p != kMainProgram) {
      std::string tag = LibraryFile(p, "tag");
      destination = tag.substr(0, tag.find_last_of('\\') + 1);
    }
    bool ok = VerifyPackageFile(m_strPackageFile[p], p) && UnzipPackage(m_strPackageFile[p], destination, p);
    if (ok) {
      WriteLog(kInstallTexts[p].success);
      WritePackageVersion(p);
      if (p == kMainProgram) {
        WriteRegedit(HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\config", "version", m_strServerVersion[p]);
        WriteRegedit(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa",
                     "DisplayVersion", m_strServerVersion[p]);
      } else {
        std::string key = std::string("Software\\RUVO\\zunpa\\bin\\") + Package(p).section;
        WriteRegedit(HKEY_CURRENT_USER, key, "tag", LibraryFile(p, "tag"));
        WriteRegedit(HKEY_CURRENT_USER, key, "tem", LibraryFile(p, "tem"));
      }
      DeletePackageFile(p);
      if (p == kMainProgram && Exists(m_strScriptFile)) {
        CRunPulic script;
        WriteLog(script.RunScript(m_strScriptFile) ? "运行升级注册表文件成功" : "运行升级注册表文件失败");
      }
    } else {
      WriteLog(kInstallTexts[p].failure);
      DeletePackageFile(p);
      result = false;
    }
    ClearDownloadState(p);
  }
  return result;
}

void CUpdater::WriteRegedit(HKEY root, const std::string& subKey, const std::string& name, const std::string& text) {
  HKEY key;
  LONG r = RegOpenKeyExW(root, Wide(subKey).c_str(), 0, KEY_SET_VALUE, &key);
  if (r != ERROR_SUCCESS) {
    WriteLog(Fmt("打开注册表键失败 %s,%s", subKey.c_str(), ErrorText(static_cast<unsigned long>(r)).c_str()));
    return;
  }
  std::wstring data = Wide(text.substr(0, 259));
  r = RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  if (r != ERROR_SUCCESS)
    WriteLog(Fmt("写注册表失败 %s,%s,%s", subKey.c_str(), name.c_str(), ErrorText(static_cast<unsigned long>(r)).c_str()));
  RegCloseKey(key);
}

bool CUpdater::RestartMainProgram() {
  if (!m_bMainRunning || !(InstalledFlags() & kMainCurrent)) return false;
  std::string program = m_strAppFolder + "zunpa.exe";
  if (!Exists(program)) {
    WriteLog("Zunpa主程序文件不存在");
    return false;
  }
  std::wstring parameters = Wide(Fmt("/pID %d /tID %d", static_cast<int>(m_dwOwnPid), static_cast<int>(m_dwOwnTid)));
  std::wstring folder = Wide(m_strAppFolder), file = Wide(program);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();  // the program folder's own file, not one found on the search path
  info.lpParameters = parameters.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWDEFAULT;
  if (!ShellExecuteExW(&info)) {
    WriteLog("重启Zunpa主程序失败");
    return false;
  }
  WriteLog("重启Zunpa成功");
  if (info.hProcess) CloseHandle(info.hProcess);
  return true;
}
