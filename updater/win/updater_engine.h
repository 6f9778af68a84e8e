// The updater's engine: its paths and addresses, the version check, the
// package downloads, the verification and installation of packages, and the
// restart of the main program. The updater program's start-up and its
// progress window drive it.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "service/http.h"
#include "updater/package_verify.h"
#include "updater/version.h"
#include "win/afx.h"

// Where a package lives on the update server and on this machine.
struct PackageInfo {
  const char* section;      // state section: "main", "tuliao", "tuli"
  const char* path;         // "/product/pc/main/" ... ("cv/" and "file/" below it)
  const char* errorName;    // "请求主程序版本号异常" ...
  const char* libraryFolder;  // "bin\\GT\\" for the libraries, "" for the main program
};
const PackageInfo& Package(int package);

// Starts a program with the rights of the signed-in user (through the desktop
// shell), not the elevated updater's; directly where there is no shell.
bool StartForUser(const std::string& program, const std::string& arguments, const std::string& folder);

// Where the elevated updater keeps what it trusts: only administrators can
// write there. Its state (installed versions and releases, waiting downloads)
// lies under HKEY_LOCAL_MACHINE, its downloads in the program folder's
// "update\" folder with a security descriptor of its own.
inline constexpr wchar_t kMachineStateKey[] = L"SOFTWARE\\RUVO\\zunpaUpdate";
inline constexpr char kUpdateFolderName[] = "update\\";

class CUpdater {
 public:
  // profile: the user's registry profile of the updater (key "RUVO", profile
  // "zunpaUpdate"): only the user's own switches (silent, innet) are read there.
  explicit CUpdater(CWinApp& profile);
  ~CUpdater();
  CUpdater(const CUpdater&) = delete;
  CUpdater& operator=(const CUpdater&) = delete;

  // Paths, addresses and installed versions (once per run). The update server
  // hosts are settings; tests pass their own. The program folder is the
  // updater's own folder.
  void SetUpPaths(const std::string& updateServer = ZunpaUpdateServer(),
                  const std::string& testServer = ZunpaTestServer());
  static std::string ZunpaUpdateServer();
  static std::string ZunpaTestServer();

  // The update check.
  std::string RequestVersion(int package);
  std::string CheckVersions();  // also stores the mode
  int InstalledFlags();         // re-reads the installed versions from the profile

  // Downloads.
  bool HasPendingDownloads(std::array<bool, 3>& pending);
  // The package and its statement into the update folder, the bar (if any)
  // showing the progress. Each download ends by its deadline, or when no bytes
  // came for the stall limit, whether or not progress is reported.
  bool DownloadPackage(const std::string& address, const std::string& packageFile, HWND progressBar = nullptr);
  void SilentDownload(std::array<bool, 3>& done);
  // The progress dialog's worker (controls 1000 and 1001 of the dialog); ends with WM_CLOSE to it,
  // after setting m_bWorkerDone (a WM_CLOSE from anyone else is not its end).
  static DWORD WINAPI DownloadThread(LPVOID dialog);
  void SetDialogUpdater() { dialogUpdater_ = this; }
  // Makes the download folder (only administrators write there); false when it cannot be had.
  bool PrepareUpdateFolder();

  // Installation.
  bool InstallPackages();
  // Checks the open package file against its statement ("<file>.sig2"); logs and false when
  // refused. `release` is the statement's release number.
  bool VerifyPackageFile(HANDLE zip, const std::string& packageFile, int package, uint64_t& release);
  // Unpacks the open package file (read through `zip` only) or the named one.
  bool UnzipPackage(HANDLE zip, const std::string& destination, int package);
  bool UnzipPackage(const std::string& packageFile, const std::string& destination, int package);
  static void WriteRegedit(HKEY root, const std::string& subKey, const std::string& name, const std::string& text);
  // Starts the main program again when the updater closed it (once); true when started.
  bool RestartMainProgram();

  // Run values (public for the program's start-up and for tests).
  std::string m_strOwnProgram;    // the running updater's file
  std::string m_strAppFolder;     // program folder, ends with '\'
  std::string m_strUpdateFolder;  // program folder + "update\\": packages and statements
  std::string m_strScriptFile;    // program folder + "update.regs" (never run: one left there is removed)
  std::string m_strDownloadTemp;  // update folder + "download.temp"
  std::string m_strChannel = kPublicChannel;  // "test" when the innet switch is honoured and on
  std::wstring m_strStateKey = kMachineStateKey;
  std::array<std::string, 3> m_strVersionAddress, m_strFileAddress, m_strPackageFile;
  std::array<std::string, 3> m_strServerVersion, m_strInstalledVersion;
  std::string m_strMode = "000";
  bool m_bMainRunning = false;
  bool m_bMainClosed = false;  // the updater closed it: it is started again at the end, whatever happened
  bool m_bMainRestarted = false;
  std::atomic<bool> m_bWorkerDone{false};
  DWORD m_dwOwnPid = 0, m_dwOwnTid = 0;
  ULONGLONG m_ullDownloadLimit;
  DWORD m_dwDownloadDeadlineMs, m_dwStallLimitMs;
  TrustedKeys m_keys;
  bool m_bHonourInnet;  // builds made for testing only
  // The registry script of the verified main program package of this run.
  std::string m_strVerifiedScript;

  // The library files of a package: the program's own bin\GT\ and bin\GP\.
  std::string LibraryFile(int package, const char* entry);
  // The updater's machine-wide state of a package ("version", "release",
  // "download-version", "download-file"); "" when missing.
  std::string State(int package, const char* name) const;
  void SetState(int package, const char* name, const std::string& value);

 private:
  // The run's one Internet session: version requests and downloads.
  HttpSession& Session();
  bool FetchToTemp(const std::string& address, const std::string& temp, HWND bar, uint64_t maxBytes);
  void WritePackageVersion(int package, uint64_t release);
  bool InstallPackage(int package);
  void RunVerifiedScript();
  void ClearDownloadState(int package);
  void RecordDownload(int package);
  void DeletePackageFile(int package);

  CWinApp& profile_;
  std::unique_ptr<HttpSession> session_;
  std::array<std::unique_ptr<HttpConnection>, 3> versionConnections_;
  std::array<std::string, 3> versionObjects_;
  static CUpdater* dialogUpdater_;
};
