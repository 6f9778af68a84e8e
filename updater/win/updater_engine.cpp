// The engine's paths, addresses and machine-wide state.
#include "updater/win/updater_engine.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlwapi.h>

#include "common/log.h"
#include "update_settings.h"

namespace {

// Indexed by package number: Package(p) and each loop up to kPackageCount read it by index. Its
// order is therefore the order of the engine's three-element arrays.
const PackageInfo kPackages[kPackageCount] = {
    {"main", "/product/pc/main/", "请求主程序版本号异常", ""},
    {"tuliao", "/product/pc/cells/1/", "请求图聊标签版本号异常", "bin\\GT\\"},
    {"tuli", "/product/pc/cells/2/", "请求图礼标签版本号异常", "bin\\GP\\"},
};

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

// Full control for the system and administrators, reading for users; nothing
// inherited from the folder above.
constexpr wchar_t kUpdateFolderSecurity[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

}  // namespace

// Set by SetDialogUpdater; DownloadThread is static and has only the dialog handle to work with.
CUpdater* CUpdater::dialogUpdater_ = nullptr;

const PackageInfo& Package(int package) { return kPackages[package]; }

// The innet switch is honoured only by builds that are not release builds.
CUpdater::CUpdater(CWinApp& profile)
    : m_ullDownloadLimit(ZUNPA_UPDATE_DOWNLOAD_LIMIT),
      m_dwDownloadDeadlineMs(ZUNPA_UPDATE_DOWNLOAD_DEADLINE_MS),
      m_dwStallLimitMs(ZUNPA_UPDATE_STALL_LIMIT_MS),
      m_keys(BuildKeys()),
      m_bHonourInnet(!IsReleaseBuild()),
      profile_(profile) {}

std::string CUpdater::ZunpaUpdateServer() { return ZUNPA_UPDATE_SERVER; }
std::string CUpdater::ZunpaTestServer() { return ZUNPA_UPDATE_TEST_SERVER; }

void CUpdater::SetUpPaths(const std::string& updateServer, const std::string& testServer) {
  // One extra, zeroed character keeps the path zero-terminated even when MAX_PATH cuts it.
  wchar_t buffer[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  m_strOwnProgram = Narrow(buffer);
  // The updater's own folder: no value a user can change points it elsewhere.
  m_strAppFolder = FolderOf(m_strOwnProgram);
  m_strUpdateFolder = m_strAppFolder + kUpdateFolderName;
  g_strLogFile = m_strAppFolder + "zunpaUpdate.txt";
  m_strScriptFile = m_strAppFolder + "update.regs";
  m_strDownloadTemp = m_strUpdateFolder + "download.temp";

  // Both conditions are needed: in a release build the user's innet switch is ignored.
  bool innet = m_bHonourInnet && profile_.GetProfileString("config", "innet") == "TRUE";
  m_strChannel = innet ? kTestChannel : kPublicChannel;
  std::string host = "http://" + (innet ? testServer : updateServer);
  for (int p = 0; p < kPackageCount; ++p) {
    m_strVersionAddress[p] = host + kPackages[p].path + "cv/";
    m_strFileAddress[p] = host + kPackages[p].path + "file/";
    m_strPackageFile[p] = m_strUpdateFolder + PackageCode(p) + ".zip";
    m_strInstalledVersion[p] = State(p, "version");
  }
}

bool CUpdater::PrepareUpdateFolder() {
  std::wstring folder = Wide(m_strUpdateFolder);
  DWORD attributes = GetFileAttributesW(folder.c_str());
  // A link in its place is removed (the link only, never what it points to).
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    // If the link or file cannot be removed, the result is false, so no folder reached through it
    // is used.
    if (!((attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(folder.c_str()) : DeleteFileW(folder.c_str())))
      return false;
    // After removal the folder counts as missing and is created with the descriptor below.
    attributes = INVALID_FILE_ATTRIBUTES;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The descriptor is released by LocalFree on every path after this point.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kUpdateFolderSecurity, SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return false;
  bool ok;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, descriptor, FALSE};
    ok = CreateDirectoryW(folder.c_str(), &sa) != FALSE;
  } else {
    // Made before: its security descriptor is set again, whatever it became.
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // PROTECTED_DACL_SECURITY_INFORMATION drops inherited entries, so only the descriptor's own
    // entries remain.
    ok = GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
         SetNamedSecurityInfoW(folder.data(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               dacl, nullptr) == ERROR_SUCCESS;
  }
  LocalFree(descriptor);
  if (!ok) WriteLog(Fmt("创建升级文件夹失败 %s", m_strUpdateFolder.c_str()));
  return ok;
}

// For example, package 1 and entry "tag" give the program folder + "bin\GT\tag.bin".
std::string CUpdater::LibraryFile(int package, const char* entry) {
  return m_strAppFolder + kPackages[package].libraryFolder + entry + ".bin";
}

std::string CUpdater::State(int package, const char* name) const {
  std::wstring key = m_strStateKey + L"\\" + Wide(kPackages[package].section);
  wchar_t value[MAX_PATH + 1] = {};
  // Leaves room for one character so the value stays zero-terminated. A missing value, a wrong
  // type or one too long all give "".
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), Wide(name).c_str(), RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return "";
  return Narrow(value);
}

void CUpdater::SetState(int package, const char* name, const std::string& value) {
  std::wstring key = m_strStateKey + L"\\" + Wide(kPackages[package].section), data = Wide(value);
  // The size counts the terminating zero. A failure is only logged; callers get no result.
  LONG r = RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), Wide(name).c_str(), REG_SZ, data.c_str(),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  if (r != ERROR_SUCCESS) WriteLog(Fmt("写注册表失败 %s,%s", kPackages[package].section, name));
}

int CUpdater::InstalledFlags() {
  for (int p = 0; p < kPackageCount; ++p) m_strInstalledVersion[p] = State(p, "version");
  // The versions are re-read first, so flags taken after an install reflect what that install
  // wrote.
  return ::InstalledFlags(m_strInstalledVersion, m_strServerVersion);
}

void CUpdater::WritePackageVersion(int package, uint64_t release) {
  SetState(package, "version", m_strServerVersion[package]);
  uint64_t recorded = 0;
  // The recorded release only grows. With 7 recorded, release 5 leaves 7 and release 9 writes 9.
  // An unreadable record is overwritten.
  if (!ParseReleaseNumber(State(package, "release"), recorded) || release > recorded)
    SetState(package, "release", std::to_string(release));
}

void CUpdater::ClearDownloadState(int package) {
  // Empty strings mark that no download is waiting.
  SetState(package, "download-version", "");
  SetState(package, "download-file", "");
}

void CUpdater::DeletePackageFile(int package) {
  // Removes the package and its ".sig2" statement; a missing file is ignored.
  DeleteFileW(Wide(m_strPackageFile[package]).c_str());
  DeleteFileW(Wide(m_strPackageFile[package] + ".sig2").c_str());
}
