/*
 * Provides the fixture and helpers for the updater tests. SetUp clears the registry profiles of
 * the updater and the main program, recreates the keys the updater writes into, restores the innet
 * release copy, and then calls Configure. Configure builds a fresh CUpdater whose folders, script,
 * download file, package files and log all lie in the test's program folder. The helpers locate
 * release files, read REG_SZ values and ask the test server to delay its answers. Tests that
 * change a profile call Configure again, and TearDown drops the engine before clearing the log
 * path.
 */
#include "update_support.h"

#include <commctrl.h>
#include <shlwapi.h>
#include <urlmon.h>
#include <wininet.h>

#include "common/log.h"

namespace updtest {

// Joins the served release folder and a file name with a backslash, and Innet points into its
// "innet" sub folder. With the default empty file, Release ends in '\'.
std::string Release(const std::string& file) { return std::string(ZUNPA_UPDATE_RELEASE) + "\\" + file; }
std::string Innet(const std::string& file) { return Release("innet\\" + file); }

// Passing FALSE to CopyFileW overwrites an existing target, so a tampered innet file is replaced.
// A failed copy fails the test and names the source file.
void CopyRelease(const std::string& fromFolder, const std::string& file, const std::string& toInnetFile) {
  ASSERT_TRUE(CopyFileW(Wide(Release(fromFolder + file)).c_str(), Wide(Innet(toInnetFile)).c_str(), FALSE))
      << fromFolder << file;
}

// Copies all twelve files, three package codes times four extensions, from the release folder over
// their innet copies.
void ResetInnet() {
  for (const char* code : {"ZP", "GT", "GP"})
    for (const char* ext : {".zip", ".zip.sig", ".zip.sig2", ".version"})
      CopyRelease("", std::string(code) + ext, std::string(code) + ext);
}

std::string ReadRegString(HKEY root, const std::string& key, const std::string& name) {
  wchar_t value[1024] = {};
  // Keeps one wchar_t spare so the zeroed array always ends in a terminator. A value longer than
  // the buffer, of another type, or absent reads as "<missing>".
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(root, Wide(key).c_str(), Wide(name).c_str(), RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<missing>";
  return Narrow(value);
}

// Deletes the profiles before creating keys, so values from an earlier test or run cannot leak
// into this one.
void UpdaterTest::SetUp() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);  // the progress bar of the downloads
  app_.m_strProfileName = "zunpaUpdate";
  app_.SetRegistryKey("RUVO");
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpaUpdate");
  SHDeleteKeyW(HKEY_LOCAL_MACHINE, kMachineStateKey);
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpaTest");
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RUVO", L"zunpaFolder");
  // The keys the main program and its installer make; the updater only writes into them.
  for (const wchar_t* key : {L"Software\\RUVO\\zunpa\\config", L"Software\\RUVO\\zunpa\\bin\\tuliao",
                             L"Software\\RUVO\\zunpa\\bin\\tuli"}) {
    HKEY h;
    // An options value of 0 is REG_OPTION_NON_VOLATILE. The results are not checked, so a key that
    // cannot be created shows up only in later expectations.
    RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    RegCloseKey(h);
  }
  HKEY h;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &h, nullptr);
  RegCloseKey(h);
  // The innet copy is restored before Configure, so every test starts from the current release.
  ResetInnet();
  Configure();
}

void UpdaterTest::TearDown() {
  // The engine is released first, then the global log path is emptied so later log writes have no
  // file.
  u_.reset();
  g_strLogFile.clear();
}

void UpdaterTest::Configure(bool honourInnet) {
  // Assigning to the unique_ptr destroys the previous engine, so any in-memory state from earlier
  // calls is lost and only the registry and the files persist.
  u_ = std::make_unique<CUpdater>(app_);
  u_->m_bHonourInnet = honourInnet;
  u_->SetUpPaths(ZUNPA_UPDATE_TEST_HOST, ZUNPA_UPDATE_TEST_INNET_HOST);
  u_->m_strAppFolder = program_.path();
  u_->m_strUpdateFolder = program_.path() + "update\\";
  u_->m_strScriptFile = program_.path() + "update.regs";
  u_->m_strDownloadTemp = u_->m_strUpdateFolder + "download.temp";
  u_->m_strOwnProgram = program_.path() + "zunpaUpdate.exe";
  // Gives each package a file in the update folder, for example PackageCode(p) followed by ".zip".
  for (int p = 0; p < kPackageCount; ++p) u_->m_strPackageFile[p] = u_->m_strUpdateFolder + PackageCode(p) + ".zip";
  g_strLogFile = program_.path() + "zunpaUpdate.txt";
}

// Keeps the package paths but switches the version and file addresses to the innet host, with
// "cv/" for versions and "file/" for files.
void UpdaterTest::ServeInnetCopyAsPublic() {
  for (int p = 0; p < kPackageCount; ++p) {
    std::string path = std::string("http://") + ZUNPA_UPDATE_TEST_INNET_HOST + Package(p).path;
    u_->m_strVersionAddress[p] = path + "cv/";
    u_->m_strFileAddress[p] = path + "file/";
  }
}

void SetServerDelay(const std::string& host, int ms) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::string answer = Narrow(temp) + "zunpa-control.txt";
  std::wstring address = Wide("http://" + host + "/control?slow=" + std::to_string(ms));
  // The cache entry is removed first so the request reaches the server and does not return an
  // earlier cached answer for the same address. All results are ignored, and the answer file is
  // deleted unread.
  DeleteUrlCacheEntryW(address.c_str());
  URLDownloadToFileW(nullptr, address.c_str(), Wide(answer).c_str(), 0, nullptr);
  DeleteFileW(Wide(answer).c_str());
}

}  // namespace updtest
