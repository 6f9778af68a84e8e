// Package downloads: URLDownloadToFile into the update folder, with the signed
// statement fetched from the file's address + ".sig2" beside it. Each download
// runs on a thread of its own, watched for its deadline and for stalls.
#include <windows.h>
#include <shlwapi.h>
#include <urlmon.h>
#include <wininet.h>

#include <memory>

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

ULONGLONG FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// One download, shared by the thread that runs it and the one that watches it:
// a download given up on may still be running after its watcher returned.
struct Download {
  Download(const std::string& address, const std::wstring& target, HWND bar, ULONGLONG limit)
      : url(Wide(address)), file(target), callback(INFINITE, bar, limit, &cancel) {}
  std::wstring url, file;
  std::atomic<bool> cancel{false};
  CBindCallback callback;
  HRESULT result = E_FAIL;
};

DWORD WINAPI RunDownload(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<Download>> owner(static_cast<std::shared_ptr<Download>*>(parameter));
  Download& d = **owner;
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  d.result = URLDownloadToFileW(nullptr, d.url.c_str(), d.file.c_str(), 0, &d.callback);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

struct Limits {
  ULONGLONG bytes;
  DWORD deadlineMs, stallMs;
};

// Runs the download and waits for it while dispatching this thread's
// messages. Ends it when the deadline passes or when neither progress was
// reported nor the file grew for the stall limit; a download that does not
// end when told is given up on. False when it did not finish.
bool RunWatched(const std::shared_ptr<Download>& d, const Limits& limits, const std::string& address) {
  HANDLE thread = CreateThread(nullptr, 0, RunDownload, new std::shared_ptr<Download>(d), 0, nullptr);
  if (!thread) return false;
  const DWORD begin = GetTickCount();
  DWORD lastSign = begin;
  ULONGLONG lastSize = 0;
  const char* stopped = nullptr;
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, 250, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) break;
    if (r == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    DWORD now = GetTickCount();
    ULONGLONG size = FileSize(d->file);
    DWORD progress = d->callback.LastProgressTick();
    if (size != lastSize) lastSize = size, lastSign = now;
    if (progress != 0 && now - progress < now - lastSign) lastSign = progress;
    if (now - begin > limits.deadlineMs) stopped = "下载超时 %s";
    else if (now - lastSign > limits.stallMs) stopped = "下载停滞 %s";
    if (stopped) break;
  }
  if (stopped) {
    WriteLog(Fmt(stopped, address.c_str()));
    d->cancel = true;  // the next progress report aborts it
    if (WaitForSingleObject(thread, 2000) != WAIT_OBJECT_0) {
      CloseHandle(thread);
      return false;  // given up on: it writes only its own temporary file
    }
  }
  CloseHandle(thread);
  return !stopped && SUCCEEDED(d->result);
}

}  // namespace

// One download into a temporary file of its own in the update folder; false
// (and no temporary file) when it failed, stalled, took too long or grew
// beyond the size limit.
static bool FetchToTemp(const std::string& address, const std::string& temp, HWND bar, const Limits& limits) {
  std::wstring url = Wide(address), file = Wide(temp);
  DeleteUrlCacheEntryW(url.c_str());  // always the server's current file
  auto d = std::make_shared<Download>(address, file, bar, limits.bytes);
  bool ok = RunWatched(d, limits, address);
  DeleteUrlCacheEntryW(url.c_str());
  ok = ok && PathFileExistsW(file.c_str());
  if (ok && FileSize(file) > limits.bytes) {
    WriteLog(Fmt("下载文件超过大小限制 %s", address.c_str()));
    ok = false;
  } else if (d->callback.TooLarge()) {
    WriteLog(Fmt("下载文件超过大小限制 %s", address.c_str()));
  }
  if (!ok) DeleteFileW(file.c_str());  // an aborted download leaves its partial file
  return ok;
}

// The temporary download becomes the package file (replacing one left over).
static void PutInPlace(const std::string& temp, const std::string& file) {
  if (!MoveFileExW(Wide(temp).c_str(), Wide(file).c_str(), MOVEFILE_REPLACE_EXISTING))
    WriteLog(Fmt("拷贝文件出错 %s", file.c_str()));
  DeleteFileW(Wide(temp).c_str());
}

bool CUpdater::DownloadPackage(const std::string& address, const std::string& packageFile, HWND progressBar) {
  if (!PrepareUpdateFolder()) return false;
  if (Exists(packageFile)) return true;
  // Each download its own temporary file: one given up on may still be writing its own.
  static std::atomic<unsigned> downloads{0};
  std::string temp = m_strDownloadTemp + "." + std::to_string(downloads++);
  Limits limits{m_ullDownloadLimit, m_dwDownloadDeadlineMs, m_dwStallLimitMs};
  if (!FetchToTemp(address, temp, progressBar, limits)) return false;
  PutInPlace(temp, packageFile);
  // The signed statement beside the file; without it the installation refuses the package.
  std::string statement = packageFile + ".sig2";
  DeleteFileW(Wide(statement).c_str());
  temp = m_strDownloadTemp + "." + std::to_string(downloads++);
  if (FetchToTemp(address + ".sig2", temp, nullptr, Limits{kMaxStatementSize, limits.deadlineMs, limits.stallMs})) {
    PutInPlace(temp, statement);
  } else {
    WriteLog(Fmt("下载签名文件失败 %s", (address + ".sig2").c_str()));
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
    // Only the package file of the update folder counts, never a file named elsewhere.
    std::string version = State(p, "download-version"), file = State(p, "download-file");
    if (version == m_strServerVersion[p] && lstrcmpiW(Wide(file).c_str(), Wide(m_strPackageFile[p]).c_str()) == 0 &&
        Exists(m_strPackageFile[p])) {
      pending[p] = true;
    } else {
      result = false;
    }
  }
  return result;
}

void CUpdater::RecordDownload(int package) {
  SetState(package, "download-version", m_strServerVersion[package]);
  SetState(package, "download-file", m_strPackageFile[package]);
}

void CUpdater::SilentDownload(std::array<bool, 3>& done) {
  for (int p = 0; p < kPackageCount; ++p) {
    if (done[p] || m_strMode.size() <= static_cast<size_t>(p) || m_strMode[p] != '1' || m_strServerVersion[p].empty())
      continue;
    if (DownloadPackage(m_strFileAddress[p], m_strPackageFile[p])) {
      WriteLog(kTexts[p].silentSuccess);
      RecordDownload(p);
    } else {
      WriteLog(kTexts[p].silentFailure);
    }
  }
}

DWORD WINAPI CUpdater::DownloadThread(LPVOID parameter) {
  HWND dialog = static_cast<HWND>(parameter);
  CUpdater& u = *dialogUpdater_;
  std::array<bool, 3> done{};
  for (int p = 0; p < kPackageCount; ++p) {
    if (u.m_strMode.size() <= static_cast<size_t>(p) || u.m_strMode[p] != '2' || u.m_strServerVersion[p].empty())
      continue;
    SetDlgItemTextW(dialog, 1001, Wide(kTexts[p].status).c_str());
    if (u.DownloadPackage(u.m_strFileAddress[p], u.m_strPackageFile[p], GetDlgItem(dialog, 1000))) {
      WriteLog(kTexts[p].success);
      u.RecordDownload(p);
    } else {
      WriteLog(kTexts[p].failure);
    }
    done[p] = true;
  }
  ShowWindow(dialog, SW_HIDE);
  u.SilentDownload(done);
  u.InstallPackages();
  WriteLog("升级完毕");
  u.m_bWorkerDone = true;  // only now does the window's WM_CLOSE end the run
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  return 0;
}
