// The registry script format ("*.regs"): its file name rule, the command lines
// of a script, and each command line as the interpreter understands it. The
// interpreter (CRunPulic) runs what this reads; nothing here touches the
// registry or processes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The last five characters are exactly ".regs".
bool IsRegsFileName(std::string_view path);

// The command lines of a script text: lines shorter than two characters,
// headings "<...>" and comments "//..." are skipped; the rest are trimmed.
std::vector<std::string> ScriptCommandLines(std::string_view text);

// The non-empty words of a line, split at spaces.
std::vector<std::string> Words(std::string_view line);

// The value of an option: the word right after the first occurrence of the
// option text anywhere in the line, separated by one space (exact, so "/v" is
// also found inside "/va"). False when the option text does not occur.
bool OptionValue(std::string_view line, std::string_view option, std::string& value);

// Registry roots by name (HKLM, HKCU, HKCR, HKU, HKCC; any case).
enum class RegRoot { None, LocalMachine, CurrentUser, ClassesRoot, Users, CurrentConfig };
RegRoot RootFromName(std::string_view name);
const char* RootName(RegRoot root);

// The key path of a line: its third word counted with single spaces, all
// spaces removed, split at the first backslash into a known root name and a
// non-empty sub key.
bool ParseKeyPath(std::string_view line, RegRoot& root, std::string& subKey);

// Whether a script may change the key: only Zunpa's own, "Software\RUVO" of
// HKCU or HKLM and the uninstall entry of HKLM
// ("SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Zunpa"), and the
// keys below them (any case).
bool IsZunpaKey(RegRoot root, std::string_view subKey);

// How "Regex add" stores a value of a type word (any case).
enum class ValueKind { Unknown, Dword, Text };
ValueKind ValueKindOf(std::string_view typeWord);
// The number of a REG_DWORD data word: decimal, or hexadecimal with "0x"; like
// strtoul, the leading number of the word, 0 when there is none.
unsigned long DwordOfData(std::string_view data);

// Like atol: the leading decimal number, 0 when there is none.
long LeadingNumber(std::string_view word);

enum class CommandKind { Unsupported, RegAdd, RegDelete, RegRename, ProcessKill, ProcessSafeKill };
enum class DeleteKind { AllValues, Value, Key };

// One command line as the interpreter understands it.
struct RegsCommand {
  CommandKind kind = CommandKind::Unsupported;
  // Registry commands: the key path (keyOk false: "解析命令失败!").
  bool keyOk = false;
  RegRoot root = RegRoot::None;
  std::string subKey;
  // "Regex add": each option found or not, and the kind of the type word.
  bool hasName = false, hasData = false, hasType = false;
  std::string valueName, data, typeWord;
  ValueKind valueKind = ValueKind::Unknown;
  // "Regex delete".
  DeleteKind deleteKind = DeleteKind::Key;
  // "Regex Rename": the parent (up to and including its last backslash) and the
  // target key; renameOk false when the sub key has no backslash.
  bool renameOk = false;
  std::string renameTarget;
  // "Process": "/pid" wins over "/name"; "/msg" for SafeKill.
  bool hasPid = false, hasProcessName = false, hasMessage = false;
  long pid = 0, message = 0;
  std::string processName;
};

// Reads one (trimmed, non-empty) command line.
RegsCommand ParseCommand(std::string_view line);

// The command as one line of text, for the command-line tool and the tests.
std::string DescribeCommand(const RegsCommand& command);
