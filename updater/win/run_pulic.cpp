// Registry commands of the script interpreter.
#include "updater/win/run_pulic.h"

#include <shlwapi.h>

#include "common/log.h"
#include "common/read_file.h"
#include "common/syserror.h"
#include "win/afx.h"

namespace {

// Texts of level-0 reports: a command the parser does not know, and a key path or rename target it
// rejected.
const char kBadCommand[] = "不是一个能支持的命令";
const char kBadKeyPath[] = "解析命令失败!";

HKEY RootKey(RegRoot root) {
  switch (root) {
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegRoot::Users: return HKEY_USERS;
    case RegRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
    case RegRoot::None: break;
  }
  return nullptr;
}

// True when `key` equals `other` or lies below it, case-insensitively; the backslash test keeps
// "A\BC" from counting as below "A\B". Example: "a\b\c" against "A\B" gives true.
bool EqualOrBelow(const std::string& key, const std::string& other) {
  std::wstring a = Wide(key), b = Wide(other);
  if (a.size() < b.size()) return false;
  if (a.size() > b.size() && a[b.size()] != L'\\') return false;
  return CompareStringOrdinal(a.c_str(), static_cast<int>(b.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

// Each report carries the current script name and the trimmed line; with no callback it is
// dropped.
void CRunPulic::Say(int level, const std::string& text) {
  if (report_) report_(script_, line_, level, text);
}
void CRunPulic::SayError(long code) { Say(3, ErrorText(static_cast<unsigned long>(code))); }
void CRunPulic::SayDone() { Say(2, ErrorText(0)); }

bool CRunPulic::RunScript(const std::string& scriptPath) {
  if (!IsRegsFileName(scriptPath)) {
    Say(0, "不是一个.regs文件");
    return false;
  }
  std::string text;
  if (!ReadWholeFile(scriptPath, text)) {
    Say(0, "打开文件失败!");
    // An unreadable file is reported but still returns true, keeping false for a wrong name only.
    return true;
  }
  return RunScriptText(scriptPath, text);
}

bool CRunPulic::RunScriptText(const std::string& name, const std::string& text) {
  if (!IsRegsFileName(name)) {
    Say(0, "不是一个.regs文件");
    return false;
  }
  // Set before any line runs so every report names this script; line results are ignored, so a
  // failing line does not stop the rest.
  script_ = name;
  for (const std::string& line : ScriptCommandLines(text)) ExecuteLine(line);
  return true;
}

void CRunPulic::Refuse() {
  // Logged as well as reported, so a refused line is recorded even when no callback is set.
  WriteLog(Fmt("升级注册表文件命令被拒绝 %s", line_.c_str()));
  Say(0, "命令超出Zunpa的范围");
}

bool CRunPulic::KeyAllowed(const RegsCommand& c, const std::string& subKey) {
  if (IsZunpaKey(c.root, subKey)) return true;
  Refuse();
  return false;
}

bool CRunPulic::ExecuteLine(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n\v\f"), end = text.find_last_not_of(" \t\r\n\v\f");
  if (begin == std::string::npos) return true;  // an empty line does nothing
  std::string line = text.substr(begin, end - begin + 1);
  // Stored before parsing so reports and Refuse quote the line being run.
  line_ = line;
  RegsCommand command = ParseCommand(line);
  // Registry commands report on their own and count as run; process commands return their own
  // result.
  switch (command.kind) {
    case CommandKind::RegAdd: RegAdd(command); return true;
    case CommandKind::RegDelete: RegDelete(command); return true;
    case CommandKind::RegRename: RegRename(command); return true;
    case CommandKind::ProcessKill: return ProcessKill(command);
    case CommandKind::ProcessSafeKill: return ProcessSafeKill(command);
    case CommandKind::Unsupported: break;
  }
  Say(0, kBadCommand);
  return false;
}

void CRunPulic::RegAdd(const RegsCommand& c) {
  if (!c.keyOk) return Say(0, kBadKeyPath);
  if (!KeyAllowed(c, c.subKey)) return;
  std::wstring subKey = Wide(c.subKey);
  HKEY key;
  // A key made here lasts: what a release writes must survive a restart.
  LONG r = RegOpenKeyExW(RootKey(c.root), subKey.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (r != ERROR_SUCCESS)
    r = RegCreateKeyExW(RootKey(c.root), subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr);
  if (r != ERROR_SUCCESS) return SayError(r);
  if (c.hasName && c.hasData && c.hasType && c.valueKind != ValueKind::Unknown) {
    std::wstring name = Wide(c.valueName);
    if (c.valueKind == ValueKind::Dword) {
      DWORD value = static_cast<DWORD>(DwordOfData(c.data));
      r = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    } else {
      std::wstring data = Wide(c.data);
      r = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
    if (r != ERROR_SUCCESS) SayError(r);
  }
  RegCloseKey(key);
}

void CRunPulic::RegDelete(const RegsCommand& c) {
  if (!c.keyOk) return Say(0, kBadKeyPath);
  if (!KeyAllowed(c, c.subKey)) return;
  HKEY root = RootKey(c.root);
  std::wstring subKey = Wide(c.subKey);
  HKEY key;
  LONG r = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_ALL_ACCESS, &key);
  // Three forms: all values, one value, or the whole key with its subkeys; for all values a
  // missing key is silent.
  if (c.deleteKind == DeleteKind::AllValues) {
    if (r != ERROR_SUCCESS) return;
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    LONG last = ERROR_SUCCESS;
    DWORD failed = 0;  // values that could not be deleted stay at the front
    for (DWORD i = 0; i < count; ++i) {
      wchar_t name[16384];
      DWORD size = 16384;
      // Reads at index `failed`: each deletion moves the next value into that slot, while a value
      // that failed stays in front. Example: three values, first undeletable: index 0 fails, then
      // index 1 twice deletes the other two.
      last = RegEnumValueW(key, failed, name, &size, nullptr, nullptr, nullptr, nullptr);
      if (last == ERROR_SUCCESS) last = RegDeleteValueW(key, name);
      if (last != ERROR_SUCCESS) {
        SayError(last);
        ++failed;
      }
    }
    RegCloseKey(key);
    // The level-2 report carries the last call's result, success or not.
    return Say(2, ErrorText(static_cast<unsigned long>(last)));
  }
  if (r != ERROR_SUCCESS) return SayError(r);
  if (c.deleteKind == DeleteKind::Value) {
    r = RegDeleteValueW(key, Wide(c.valueName).c_str());
    if (r != ERROR_SUCCESS) SayError(r);
    RegCloseKey(key);
    return;
  }
  // The handle only showed that the key opens; it is closed before SHDeleteKeyW removes the tree.
  RegCloseKey(key);
  r = static_cast<LONG>(SHDeleteKeyW(root, subKey.c_str()));
  if (r != ERROR_SUCCESS) return SayError(r);
  SayDone();
}

void CRunPulic::RegRename(const RegsCommand& c) {
  // A target that is the key itself or lies inside it would be deleted with it.
  if (!c.keyOk || !c.renameOk || EqualOrBelow(c.renameTarget, c.subKey)) return Say(0, kBadKeyPath);
  if (!KeyAllowed(c, c.subKey) || !KeyAllowed(c, c.renameTarget)) return;
  HKEY root = RootKey(c.root);
  std::wstring subKey = Wide(c.subKey);
  HKEY from, to;
  LONG r = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_ALL_ACCESS, &from);
  if (r != ERROR_SUCCESS) return SayError(r);
  r = RegCreateKeyExW(root, Wide(c.renameTarget).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &to, nullptr);
  if (r != ERROR_SUCCESS) {
    SayError(r);
    RegCloseKey(from);
    return;
  }
  // Rename is copy then delete: the target, created or opened, receives the source's values and
  // subkeys, and both handles are closed before the source tree is removed.
  r = static_cast<LONG>(SHCopyKeyW(from, nullptr, to, 0));
  RegCloseKey(from);
  RegCloseKey(to);
  if (r != ERROR_SUCCESS) return SayError(r);  // the old key stays when the copy failed
  r = static_cast<LONG>(SHDeleteKeyW(root, subKey.c_str()));
  if (r != ERROR_SUCCESS) SayError(r);
}
