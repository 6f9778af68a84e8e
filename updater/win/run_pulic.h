// The registry script interpreter: runs the command lines of a ".regs" file
// (registry keys and values, and the process commands).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "updater/regs.h"

class CRunPulic {
 public:
  // Report levels: 0 the script or a line cannot be understood, 2 an operation
  // succeeded, 3 a system call failed (the text is the system's message).
  using Report = std::function<void(const std::string& script, const std::string& line, int level,
                                    const std::string& text)>;
  // Commands reach only Zunpa's own registry keys (IsZunpaKey) and processes
  // whose program file lies in `programFolder`; others are refused and logged.
  explicit CRunPulic(Report report = nullptr, std::string programFolder = "")
      : report_(std::move(report)), folder_(std::move(programFolder)) {}

  // False only when the name does not end with ".regs".
  bool RunScript(const std::string& scriptPath);
  // The same for a script's text (from a verified package); `name` is its file name.
  bool RunScriptText(const std::string& name, const std::string& text);
  // Runs one command line (trimmed first; an empty line does nothing).
  bool ExecuteLine(const std::string& line);

  // Process commands.
  bool ProcessKill(const RegsCommand& command);
  bool ProcessSafeKill(const RegsCommand& command);
  bool KillProcess(DWORD pid);
  bool PostToProcessThreads(DWORD pid, UINT message);
  static std::string ProcessBaseName(DWORD pid);

 private:
  // False (reported and logged) when the command may not touch the key or process.
  bool KeyAllowed(const RegsCommand& command, const std::string& subKey);
  bool ProcessAllowed(HANDLE process);
  void Refuse();
  void RegAdd(const RegsCommand& command);
  void RegDelete(const RegsCommand& command);
  void RegRename(const RegsCommand& command);
  void Say(int level, const std::string& text);
  void SayError(long code);  // level 3 with the system's message
  void SayDone();            // level 2

  Report report_;
  std::string folder_;
  std::string script_;
  std::string line_;
};
