// Package downloads: URLDownloadToFile through "download.temp", with the
// signed statement fetched from the file's address + ".sig" beside it.
#include <windows.h>
#include <shlwapi.h>
#include <urlmon.h>
#include <wininet.h>

#include "common/log.h"
#include "service/win/bind_callback.h"
#include "updater/win/updater_engine.h"

namespace {

struct DownloadTexts {
  const char *status, *failure, *success, *silentFailure, *silentSuccess;
};
const DownloadTexts kTexts[kPackageCount] = {
    {"正在下载升级包...", "下载主程序升级文件失败", "下载主程序升级文件成功", "静默下载主程序升级文件失败",
     "静默下载主程序升级文件成功"},
    {"正在下载图聊标签库...", "下载图聊标签库升级文件失败", "下载图聊标签升级文件成功",
     "静默下载图聊标签升级文件失败", "静默下载图聊标签升级文件成功"},
    {"正在下载图礼标签库...", "下载图礼标签库升级文件失败", "下载图礼标签升级文件成功",
     "静默下载图礼标签库升级文件失败", "静默下载图礼标签升级文件成功"},
};

bool Exists(const std::string& path) { return PathFileExistsW(Wide(path).c_str()) != FALSE; }

ULONGLONG FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// One download into `temp`; false (and no temporary file) when it failed or
// grew beyond `limit` bytes.
bool FetchToTemp(const std::string& address, const std::string& temp, CBindCallback& callback, ULONGLONG limit) {
  std::wstring url = Wide(address), file = Wide(temp);
  DeleteUrlCacheEntryW(url.c_str());  // always the server's current file
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HRESULT hr = URLDownloadToFileW(nullptr, url.c_str(), file.c_str(), 0, &callback);
  if (SUCCEEDED(com)) CoUninitialize();
  DeleteUrlCacheEntryW(url.c_str());
  bool ok = SUCCEEDED(hr) && Exists(temp);
  if (ok && FileSize(temp) > limit) {
    WriteLog(Fmt("下载文件超过大小限制 %s", address.c_str()));
    ok = false;
  } else if (callback.TooLarge()) {
    WriteLog(Fmt("下载文件超过大小限制 %s", address.c_str()));
  }
  if (!ok) DeleteFileW(file.c_str());  // an aborted download leaves its partial file
  return ok;
}

// The temporary download becomes the package file (replacing one left over);
// a move, not a copy: packages are large and the data is written once less.
void PutInPlace(const std::string& temp, const std::string& file) {
  if (!MoveFileExW(Wide(temp).c_str(), Wide(file).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
    WriteLog(Fmt("拷贝文件出错 %s", file.c_str()));
  DeleteFileW(Wide(temp).c_str());
}

}  // namespace

bool CUpdater::DownloadPackage(const std::string& address, const std::string& packageFile, CBindCallback* callback) {
  if (Exists(packageFile)) return true;
  CBindCallback silent(INFINITE, nullptr, m_ullDownloadLimit);
  if (!FetchToTemp(address, m_strDownloadTemp, callback ? *callback : silent, m_ullDownloadLimit)) return false;
  PutInPlace(m_strDownloadTemp, packageFile);
  // The signed statement beside the file; without it the installation refuses the package.
  std::string statement = packageFile + ".sig";
  DeleteFileW(Wide(statement).c_str());
  CBindCallback small(INFINITE, nullptr, kMaxStatementSize);
  if (FetchToTemp(address + ".sig", m_strDownloadTemp, small, kMaxStatementSize)) {
    PutInPlace(m_strDownloadTemp, statement);
  } else {
    WriteLog(Fmt("下载签名文件失败 %s", (address + ".sig").c_str()));
  }
  return true;
}

bool CUpdater::HasPendingDownloads(std::array<bool, 3>& pending) {
  pending = {};
  bool result = true;
  for (int p = 0; p < kPackageCount; ++p) {
    if (m_strMode.size() > static_cast<size_t>(p) && m_strMode[p] == '2') {
      result = false;
      continue;
    }
    if (m_strInstalledVersion[p] == m_strServerVersion[p]) continue;
    std::string version = profile_.GetProfileString(Package(p).section, "download-version");
    std::string file = profile_.GetProfileString(Package(p).section, "download-file");
    if (version == m_strServerVersion[p] && !file.empty() && Exists(file)) {
      m_strPackageFile[p] = file;
      pending[p] = true;
    } else {
      result = false;
    }
  }
  return result;
}

void CUpdater::SilentDownload(std::array<bool, 3>& done) {
  for (int p = 0; p < kPackageCount; ++p) {
    if (done[p] || m_strMode.size() <= static_cast<size_t>(p) || m_strMode[p] != '1' || m_strServerVersion[p].empty())
      continue;
    if (DownloadPackage(m_strFileAddress[p], m_strPackageFile[p], nullptr)) {
      WriteLog(kTexts[p].silentSuccess);
      profile_.WriteProfileString(Package(p).section, "download-version", m_strServerVersion[p].c_str());
      profile_.WriteProfileString(Package(p).section, "download-file", m_strPackageFile[p].c_str());
    } else {
      WriteLog(kTexts[p].silentFailure);
    }
  }
}

DWORD WINAPI CUpdater::DownloadThread(LPVOID parameter) {
  HWND dialog = static_cast<HWND>(parameter);
  CUpdater& u = *dialogUpdater_;
  CBindCallback callback(INFINITE, GetDlgItem(dialog, 1000), u.m_ullDownloadLimit);
  std::array<bool, 3> done{};
  for (int p = 0; p < kPackageCount; ++p) {
    if (u.m_strMode.size() <= static_cast<size_t>(p) || u.m_strMode[p] != '2' || u.m_strServerVersion[p].empty())
      continue;
    SetDlgItemTextW(dialog, 1001, Wide(kTexts[p].status).c_str());
    if (u.DownloadPackage(u.m_strFileAddress[p], u.m_strPackageFile[p], &callback)) {
      WriteLog(kTexts[p].success);
      u.profile_.WriteProfileString(Package(p).section, "download-version", u.m_strServerVersion[p].c_str());
      u.profile_.WriteProfileString(Package(p).section, "download-file", u.m_strPackageFile[p].c_str());
    } else {
      WriteLog(kTexts[p].failure);
    }
    done[p] = true;
  }
  ShowWindow(dialog, SW_HIDE);
  u.SilentDownload(done);
  u.InstallPackages();
  WriteLog("升级完毕");
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  return 0;
}
