// Package downloads: GETs through the run's Internet session, streamed into
// a temporary file of the update folder, with the signed statement fetched
// from the file's address + ".sig2" beside it. Each download runs on a thread
// of its own, bounded by its deadline, the stall limit and the size limit.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <memory>

#include "common/log.h"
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

// One download, shared by the thread that runs it and the one that waits for
// it: a download given up on may still be running after its waiter returned.
struct Download {
  HttpSession* session;
  std::string address, file;
  FetchLimits limits;
  FetchEnd end = FetchEnd::Failed;
  std::string error;
};

DWORD WINAPI RunDownload(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<Download>> owner(static_cast<std::shared_ptr<Download>*>(parameter));
  Download& d = **owner;
  d.end = d.session->Fetch(d.address, d.file, d.limits, d.error);
  return 0;
}

// The bar's range is the file's size and its position the bytes received; it
// moves in steps of a thousandth at least (and at the end).
std::function<void(uint64_t, uint64_t)> BarProgress(HWND bar) {
  if (!bar) return nullptr;
  struct Shown {
    bool ranged = false;
    uint64_t position = 0;
  };
  auto shown = std::make_shared<Shown>();
  return [bar, shown](uint64_t received, uint64_t total) {
    if (total == 0 || received > total || total > 0x7FFFFFFF) return;
    if (!shown->ranged) SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(total));
    shown->ranged = true;
    if (received < total && received - shown->position < total / 1000) return;
    shown->position = received;
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(received), 0);
  };
}

// Runs the download on its own thread and waits for it while dispatching
// this thread's messages. The download ends itself at its limits; one that
// does not end soon after its deadline is given up on (it writes only its own
// temporary file and removes it). False when it was given up on.
bool RunWatched(const std::shared_ptr<Download>& d) {
  HANDLE thread = CreateThread(nullptr, 0, RunDownload, new std::shared_ptr<Download>(d), 0, nullptr);
  if (!thread) return false;
  constexpr DWORD kGraceMs = 2000;
  const ULONGLONG giveUp = GetTickCount64() + d->limits.deadlineMs + kGraceMs;
  bool ended = false;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= giveUp) break;
    DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, static_cast<DWORD>(giveUp - now), QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  CloseHandle(thread);
  return ended;
}

}  // namespace

// One download into a temporary file of its own in the update folder; false
// (and no temporary file) when it failed, stalled, took too long or grew
// beyond the size limit.
bool CUpdater::FetchToTemp(const std::string& address, const std::string& temp, HWND bar, uint64_t maxBytes) {
  auto d = std::make_shared<Download>();
  d->session = &Session();
  d->address = address;
  d->file = temp;
  d->limits.deadlineMs = m_dwDownloadDeadlineMs;
  d->limits.stallMs = m_dwStallLimitMs;
  d->limits.maxBytes = maxBytes;
  d->limits.progress = BarProgress(bar);
  // Given up on past its deadline, the download is late (its own thread may still write its outcome).
  const FetchEnd end = RunWatched(d) ? d->end : FetchEnd::Late;
  const bool ok = end == FetchEnd::Done;
  switch (end) {
    case FetchEnd::Late: WriteLog(Fmt("下载超时 %s", address.c_str())); break;
    case FetchEnd::Stalled: WriteLog(Fmt("下载停滞 %s", address.c_str())); break;
    case FetchEnd::TooLarge: WriteLog(Fmt("下载文件超过大小限制 %s", address.c_str())); break;
    case FetchEnd::Failed: WriteLog(Fmt("下载失败 %s: %s", address.c_str(), d->error.c_str())); break;
    default: break;
  }
  if (!ok) DeleteFileW(Wide(temp).c_str());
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
  if (!FetchToTemp(address, temp, progressBar, m_ullDownloadLimit)) return false;
  PutInPlace(temp, packageFile);
  // The signed statement beside the file; without it the installation refuses the package.
  std::string statement = packageFile + ".sig2";
  DeleteFileW(Wide(statement).c_str());
  temp = m_strDownloadTemp + "." + std::to_string(downloads++);
  if (FetchToTemp(address + ".sig2", temp, nullptr, kMaxStatementSize)) {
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
