// Installation of the downloaded packages: each package file opened once and
// read through that one handle for its verification against the signed
// statement and for its unpacking; the recorded versions and releases, the
// registry script of the verified main program package, and the restart of
// the main program.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "common/log.h"
#include "common/read_file.h"
#include "common/syserror.h"
#include "updater/win/crypto_cng.h"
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

bool CUpdater::VerifyPackageFile(HANDLE zip, const std::string& packageFile, int package, uint64_t& release) {
  std::string statementBytes;
  StatementError result = StatementError::Missing;
  Sha256Digest digest{};
  LARGE_INTEGER start = {};
  if (ReadWholeFile(packageFile + ".sig2", statementBytes)) {
    uint64_t lowest = 0;
    ParseReleaseNumber(State(package, "release"), lowest);
    ExpectedPackage expected{PackageCode(package), m_strServerVersion[package], m_strChannel, lowest};
    const bool read = SetFilePointerEx(zip, start, nullptr, FILE_BEGIN) && Sha256OfHandle(zip, digest);
    if (!read) WriteLog(Fmt("读取升级文件出错 %s: %s", packageFile.c_str(), LastErrorText().c_str()));
    result = read ? VerifyStatement(statementBytes, expected, m_keys, digest) : StatementError::DigestMismatch;
    PackageStatement statement;
    if (result == StatementError::None && ParseStatement(statementBytes, statement) == StatementError::None)
      release = statement.release;
  }
  if (result != StatementError::None) {
    LARGE_INTEGER size = {};
    GetFileSizeEx(zip, &size);
    WriteLog(Fmt("升级文件验证失败 %s: %s (%lld bytes)", packageFile.c_str(), StatementErrorText(result),
                 static_cast<long long>(size.QuadPart)));
  }
  return result == StatementError::None;
}

bool CUpdater::InstallPackage(int p) {
  // Read, never written or replaced while it is read: what was verified is what is unpacked.
  HANDLE zip = CreateFileW(Wide(m_strPackageFile[p]).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (zip == INVALID_HANDLE_VALUE) return false;
  uint64_t release = 0;
  std::string destination = m_strAppFolder + Package(p).libraryFolder;
  bool ok = VerifyPackageFile(zip, m_strPackageFile[p], p, release) && UnzipPackage(zip, destination, p);
  CloseHandle(zip);
  if (ok) WritePackageVersion(p, release);
  return ok;
}

bool CUpdater::InstallPackages() {
  bool result = true;
  // A script left in the program folder never runs: only one inside a verified package does.
  if (Exists(m_strScriptFile)) DeleteFileW(Wide(m_strScriptFile).c_str());
  for (int p : {kGiftLibrary, kChatLibrary, kMainProgram}) {
    if (!Exists(m_strPackageFile[p])) continue;
    m_strVerifiedScript.clear();
    if (InstallPackage(p)) {
      WriteLog(kInstallTexts[p].success);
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
      if (p == kMainProgram) RunVerifiedScript();
    } else {
      WriteLog(kInstallTexts[p].failure);
      DeletePackageFile(p);
      result = false;
    }
    m_strVerifiedScript.clear();
    ClearDownloadState(p);
  }
  return result;
}

void CUpdater::RunVerifiedScript() {
  if (m_strVerifiedScript.empty()) return;
  // Its commands reach only Zunpa's own keys and the processes of the program folder.
  CRunPulic script(nullptr, m_strAppFolder);
  WriteLog(script.RunScriptText(m_strScriptFile, m_strVerifiedScript) ? "运行升级注册表文件成功"
                                                                        : "运行升级注册表文件失败");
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
