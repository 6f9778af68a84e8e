// The updater's engine: its paths and addresses, the version check, the
// package downloads, the verification and installation of packages, and the
// restart of the main program. The updater program's start-up and its
// progress window drive it.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "updater/package_verify.h"
#include "updater/version.h"
#include "win/afx.h"

class CBindCallback;

// Where a package lives on the update server and on this machine.
struct PackageInfo {
  const char* section;      // profile section: "main", "tuliao", "tuli"
  const char* path;         // "/product/pc/main/" ... ("cv/" and "file/" below it)
  const char* errorName;    // "请求主程序版本号异常" ...
  const char* libraryFolder;  // "bin\\GT\\" for the libraries, "" for the main program
};
const PackageInfo& Package(int package);

class CUpdater {
 public:
  // profile: the updater's registry profile (key "RUVO", profile "zunpaUpdate").
  explicit CUpdater(CWinApp& profile);
  ~CUpdater();
  CUpdater(const CUpdater&) = delete;
  CUpdater& operator=(const CUpdater&) = delete;

  // Paths, addresses and installed versions (once per run). The update server
  // hosts are settings; tests pass their own.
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
  bool DownloadPackage(const std::string& address, const std::string& packageFile, CBindCallback* callback);
  void SilentDownload(std::array<bool, 3>& done);
  // The progress dialog's worker (controls 1000 and 1001 of the dialog); ends with WM_CLOSE to it.
  static DWORD WINAPI DownloadThread(LPVOID dialog);
  void SetDialogUpdater() { dialogUpdater_ = this; }

  // Installation.
  bool InstallPackages();
  // Checks the package file against its statement ("<file>.sig"); logs and false when refused.
  bool VerifyPackageFile(const std::string& packageFile, int package);
  bool UnzipPackage(const std::string& packageFile, const std::string& destination, int package);
  static void WriteRegedit(HKEY root, const std::string& subKey, const std::string& name, const std::string& text);
  bool RestartMainProgram();

  // Run values (public for the program's start-up and for tests).
  std::string m_strOwnProgram;    // the running updater's file
  std::string m_strAppFolder;     // program folder, ends with '\'
  std::string m_strTempFolder;    // "%szunpa\\" under the user's temporary folder
  std::string m_strScriptFile;    // program folder + "update.regs"
  std::string m_strDownloadTemp;  // temp folder + "download.temp"
  std::array<std::string, 3> m_strVersionAddress, m_strFileAddress, m_strPackageFile;
  std::array<std::string, 3> m_strServerVersion, m_strInstalledVersion;
  std::string m_strMode = "000";
  bool m_bMainRunning = false;
  DWORD m_dwOwnPid = 0, m_dwOwnTid = 0;
  ULONGLONG m_ullDownloadLimit;
  P256PublicKey m_publicKey;

  // The library files of a package (profile tag/tem, or the defaults).
  std::string LibraryFile(int package, const char* entry);

 private:
  struct Connections;
  void WritePackageVersion(int package);
  void ClearDownloadState(int package);
  void DeletePackageFile(int package);

  CWinApp& profile_;
  Connections* connections_ = nullptr;
  static CUpdater* dialogUpdater_;
};
