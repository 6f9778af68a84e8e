// Helpers of the Windows tests: temporary folders, files, processes.
#pragma once

#include <windows.h>

#include <string>

namespace wintest {

// A fresh, empty folder under the temporary folder; removed by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }  // GBK, ends with a backslash
 private:
  std::string path_;
};

// A program folder of its own for zunpa.exe: a copy of the built program, a
// minimal skin (or, with `shippedSkins`, the shipped skins) and the image
// folder; the program's registry profile and install folder value are cleared.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool shippedSkins = false);
  const std::string& path() const { return folder_.path(); }
  const std::string& exe() const { return exe_; }
  std::string Log() const;  // the program's log.txt
 private:
  TempFolder folder_;
  std::string exe_;
};

std::string ReadFile(const std::string& gbkPath);
void WriteFile(const std::string& gbkPath, const std::string& bytes);
bool FileExists(const std::string& gbkPath);

struct Process {
  HANDLE process = nullptr;
  DWORD pid = 0;
  DWORD tid = 0;
};

// Starts a program with a command line (GBK) and optionally waits for it to
// signal the named event it was given with "--ready <name>".
Process Start(const std::string& program, const std::string& arguments, bool waitReady = false);
// Waits for a process while dispatching this thread's messages; exit code or -1 on time-out.
long WaitExit(const Process& p, DWORD timeoutMs);
void Kill(const Process& p);

}  // namespace wintest
