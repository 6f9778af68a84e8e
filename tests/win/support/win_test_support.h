// Helpers of the Windows tests: temporary folders, files, processes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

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
// folder. What a start writes outside the folder (the registry profile, the
// install folder value, the identity file "ruvo.ini", the browser emulation
// value) is removed before and after.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool shippedSkins = false);
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::string& path() const { return folder_.path(); }
  const std::string& exe() const { return exe_; }
  std::string Log() const;  // the program's log.txt
 private:
  TempFolder folder_;
  std::string exe_;
};

// The identity file of the system folder ("ruvo.ini").
std::string IdentityFile();

// Copies everything inside folder `from` into folder `to` (both GBK, any separator).
bool CopyFolderContents(const std::string& from, const std::string& to);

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
// Ids of the running processes whose program file is named `exe` (any case).
std::vector<DWORD> ProcessesNamed(const wchar_t* exe);
// Terminates them and waits for each.
void KillProcessesNamed(const wchar_t* exe);

// What a message box showed: its text and its icon.
struct SeenBox {
  std::wstring text;
  HICON icon = nullptr;
};
// Thread procedure: reads (into a SeenBox, when given) and then presses OK on
// the first message box captioned "Zunpa"; 1, or 0 when none came within 30 s.
DWORD WINAPI AnswerMessageBox(void* seen);

}  // namespace wintest
