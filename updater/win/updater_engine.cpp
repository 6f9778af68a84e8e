// The engine's paths, addresses and profile values.
#include "updater/win/updater_engine.h"

#include <shlwapi.h>

#include "common/log.h"
#include "update_settings.h"

namespace {

const PackageInfo kPackages[kPackageCount] = {
    {"main", "/product/pc/main/", "请求主程序版本号异常", ""},
    {"tuliao", "/product/pc/cells/1/", "请求图聊标签版本号异常", "bin\\GT\\"},
    {"tuli", "/product/pc/cells/2/", "请求图礼标签版本号异常", "bin\\GP\\"},
};

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

}  // namespace

CUpdater* CUpdater::dialogUpdater_ = nullptr;

const PackageInfo& Package(int package) { return kPackages[package]; }

CUpdater::CUpdater(CWinApp& profile) : m_ullDownloadLimit(ZUNPA_UPDATE_DOWNLOAD_LIMIT), m_publicKey(UpdatePublicKey()), profile_(profile) {}

std::string CUpdater::ZunpaUpdateServer() { return ZUNPA_UPDATE_SERVER; }
std::string CUpdater::ZunpaTestServer() { return ZUNPA_UPDATE_TEST_SERVER; }

void CUpdater::SetUpPaths(const std::string& updateServer, const std::string& testServer) {
  wchar_t buffer[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  m_strOwnProgram = Narrow(buffer);

  m_strAppFolder.clear();
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\RUVO", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD type = 0, size = sizeof folder - sizeof(wchar_t);
    if (RegQueryValueExW(key, L"zunpaFolder", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
      m_strAppFolder = Narrow(folder);
    RegCloseKey(key);
  }
  if (m_strAppFolder.empty()) m_strAppFolder = FolderOf(m_strOwnProgram);
  if (m_strAppFolder.back() != '\\') m_strAppFolder += '\\';

  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  m_strTempFolder = Fmt("%szunpa\\", Narrow(temp).c_str());
  CreateDirectoryW(Wide(m_strTempFolder).c_str(), nullptr);  // normally the main program made it
  g_strLogFile = m_strAppFolder + "zunpaUpdate.txt";
  m_strScriptFile = m_strAppFolder + "update.regs";
  m_strDownloadTemp = m_strTempFolder + "download.temp";

  bool innet = profile_.GetProfileString("config", "innet") == "TRUE";
  std::string host = "http://" + (innet ? testServer : updateServer);
  for (int p = 0; p < kPackageCount; ++p) {
    m_strVersionAddress[p] = host + kPackages[p].path + "cv/";
    m_strFileAddress[p] = host + kPackages[p].path + "file/";
    m_strPackageFile[p] = m_strTempFolder + PackageCode(p) + ".zip";
    m_strInstalledVersion[p] = profile_.GetProfileString(kPackages[p].section, "version");
  }
}

std::string CUpdater::LibraryFile(int package, const char* entry) {
  std::string path = profile_.GetProfileString(kPackages[package].section, entry);
  if (path.empty()) path = m_strAppFolder + kPackages[package].libraryFolder + entry + ".bin";
  return path;
}

int CUpdater::InstalledFlags() {
  for (int p = 0; p < kPackageCount; ++p)
    m_strInstalledVersion[p] = profile_.GetProfileString(kPackages[p].section, "version");
  return ::InstalledFlags(m_strInstalledVersion, m_strServerVersion);
}

void CUpdater::WritePackageVersion(int package) {
  profile_.WriteProfileString(kPackages[package].section, "version", m_strServerVersion[package].c_str());
}

void CUpdater::ClearDownloadState(int package) {
  profile_.WriteProfileString(kPackages[package].section, "download-version", "");
  profile_.WriteProfileString(kPackages[package].section, "download-file", "");
}

void CUpdater::DeletePackageFile(int package) {
  DeleteFileW(Wide(m_strPackageFile[package]).c_str());
  DeleteFileW(Wide(m_strPackageFile[package] + ".sig").c_str());
}
