#include "update_support.h"

#include <commctrl.h>
#include <shlwapi.h>

#include "common/log.h"

namespace updtest {

std::string Release(const std::string& file) { return std::string(ZUNPA_UPDATE_RELEASE) + "\\" + file; }
std::string Innet(const std::string& file) { return Release("innet\\" + file); }

void CopyRelease(const std::string& fromFolder, const std::string& file, const std::string& toInnetFile) {
  ASSERT_TRUE(CopyFileW(Wide(Release(fromFolder + file)).c_str(), Wide(Innet(toInnetFile)).c_str(), FALSE))
      << fromFolder << file;
}

void ResetInnet() {
  for (const char* code : {"ZP", "GT", "GP"})
    for (const char* ext : {".zip", ".zip.sig", ".version"})
      CopyRelease("", std::string(code) + ext, std::string(code) + ext);
}

std::string ReadRegString(HKEY root, const std::string& key, const std::string& name) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(root, Wide(key).c_str(), Wide(name).c_str(), RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<missing>";
  return Narrow(value);
}

void UpdaterTest::SetUp() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);  // the progress bar of the downloads
  app_.m_strProfileName = "zunpaUpdate";
  app_.SetRegistryKey("RUVO");
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpaUpdate");
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpaTest");
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RUVO", L"zunpaFolder");
  // The keys the main program and its installer make; the updater only writes into them.
  for (const wchar_t* key : {L"Software\\RUVO\\zunpa\\config", L"Software\\RUVO\\zunpa\\bin\\tuliao",
                             L"Software\\RUVO\\zunpa\\bin\\tuli"}) {
    HKEY h;
    RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    RegCloseKey(h);
  }
  HKEY h;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &h, nullptr);
  RegCloseKey(h);
  ResetInnet();
  Configure();
}

void UpdaterTest::TearDown() {
  u_.reset();
  g_strLogFile.clear();
}

void UpdaterTest::Configure() {
  u_ = std::make_unique<CUpdater>(app_);
  u_->SetUpPaths(ZUNPA_UPDATE_TEST_HOST, ZUNPA_UPDATE_TEST_INNET_HOST);
  u_->m_strAppFolder = program_.path();
  u_->m_strTempFolder = temp_.path();
  u_->m_strScriptFile = program_.path() + "update.regs";
  u_->m_strDownloadTemp = temp_.path() + "download.temp";
  u_->m_strOwnProgram = program_.path() + "zunpaUpdate.exe";
  for (int p = 0; p < kPackageCount; ++p) u_->m_strPackageFile[p] = temp_.path() + PackageCode(p) + ".zip";
  g_strLogFile = program_.path() + "zunpaUpdate.txt";
}

}  // namespace updtest
