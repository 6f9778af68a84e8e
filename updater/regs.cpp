/*
 * Parses the lines of a registry script into commands and renders them as text; it touches neither
 * the registry nor processes. ScriptCommandLines picks the command lines out of the script text.
 * ParseCommand splits each line into words and fills a RegsCommand through ParseKeyPath,
 * OptionValue, ValueKindOf and LeadingNumber. DescribeCommand turns that struct back into one
 * line, using RootName and DwordOfData. IsZunpaKey is a separate check on a parsed root and sub
 * key. The helpers share no state, so any of them can be called in any order.
 */
#include "updater/regs.h"

#include <cctype>
#include <cstdlib>

#include "common/ascii_case.h"

namespace {

// Tests the same six characters that std::isspace accepts in the C locale, but directly, so the
// result never depends on the current locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Only moves the view's ends, so the result points into the caller's text and is valid only while
// that text lives.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The n-th word counted with single spaces (two spaces in a row make an empty word).
std::string NthSpaceWord(std::string_view line, size_t n) {
  size_t begin = 0;
  // Skips n spaces one at a time. For "Regex add HKLM\X /v a" and n = 2, begin lands on "HKLM\X".
  // With "Regex  add" (two spaces), word 1 is empty. Fewer than n spaces gives "".
  for (size_t i = 0; i < n; ++i) {
    size_t space = line.find(' ', begin);
    if (space == std::string_view::npos) return "";
    begin = space + 1;
  }
  // When no space follows, find returns npos, and npos - begin is still past the end, so substr
  // takes the rest of the line.
  return std::string(line.substr(begin, line.find(' ', begin) - begin));
}

}  // namespace

// The match is case-sensitive, so "a.REGS" fails, while a path that is exactly ".regs" passes.
bool IsRegsFileName(std::string_view path) { return path.size() >= 5 && path.substr(path.size() - 5) == ".regs"; }

std::vector<std::string> ScriptCommandLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line with no line feed is still handled, and the loop ends once the text is used up.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Removes one carriage return only, so "\r\n" endings look the same as "\n" endings.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The length test comes before trimming. A one-character line is dropped here, but a line of
    // two blanks goes on and is dropped at the emptiness test below once trimmed.
    if (line.size() < 2) continue;
    line = Trim(line);
    if (!line.empty() && line.front() == '<' && line.back() == '>') continue;
    // substr on a view shorter than two characters is allowed and just compares fewer characters.
    if (line.substr(0, 2) == "//") continue;
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

// Unlike NthSpaceWord, runs of spaces make no empty words: "a  b" gives {"a", "b"}. Only spaces
// split, so a tab stays inside its word.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t begin = 0;
  while (begin < line.size()) {
    size_t end = line.find(' ', begin);
    if (end == std::string_view::npos) end = line.size();
    if (end > begin) words.emplace_back(line.substr(begin, end - begin));
    begin = end + 1;
  }
  return words;
}

bool OptionValue(std::string_view line, std::string_view option, std::string& value) {
  value.clear();
  // The option is searched across the whole line, so it can also match inside a value or inside a
  // longer option.
  size_t at = line.find(option);
  if (at == std::string_view::npos) return false;
  // Skips exactly one character, whatever it is. "/v name" gives "name", while "/v  name" gives an
  // empty value but still returns true.
  size_t begin = at + option.size() + 1;  // one separating character
  // When the option ends the line, the value stays empty and the result is still true.
  if (begin < line.size()) value = std::string(line.substr(begin, line.find(' ', begin) - begin));
  return true;
}

RegRoot RootFromName(std::string_view name) {
  static const struct {
    const char* name;
    RegRoot root;
  } kRoots[] = {{"HKLM", RegRoot::LocalMachine}, {"HKCU", RegRoot::CurrentUser}, {"HKCR", RegRoot::ClassesRoot},
                {"HKU", RegRoot::Users},         {"HKCC", RegRoot::CurrentConfig}};
  // Case-insensitive through EqualNoCase, so "hklm" gives LocalMachine; any other name gives None.
  for (const auto& r : kRoots)
    if (EqualNoCase(name, r.name)) return r.root;
  return RegRoot::None;
}

const char* RootName(RegRoot root) {
  switch (root) {
    case RegRoot::LocalMachine: return "HKLM";
    case RegRoot::CurrentUser: return "HKCU";
    case RegRoot::ClassesRoot: return "HKCR";
    case RegRoot::Users: return "HKU";
    case RegRoot::CurrentConfig: return "HKCC";
    case RegRoot::None: break;
  }
  // Reached only for None, which has no name.
  return "";
}

bool ParseKeyPath(std::string_view line, RegRoot& root, std::string& subKey) {
  std::string path;
  for (char c : NthSpaceWord(line, 2))
    if (c != ' ') path += c;
  size_t slash = path.find('\\');
  // Both outputs are reset first, so a false return always leaves None and an empty sub key.
  root = RegRoot::None;
  subKey.clear();
  // For "HKLM\Software\X", slash is 4, the root is "HKLM" and the sub key is "Software\X". "HKLM",
  // "\X" and "HKLM\" are all rejected.
  if (slash == std::string::npos || slash == 0 || slash + 1 == path.size()) return false;
  root = RootFromName(std::string_view(path).substr(0, slash));
  if (root == RegRoot::None) return false;
  subKey = path.substr(slash + 1);
  return true;
}

ValueKind ValueKindOf(std::string_view typeWord) {
  // Only REG_DWORD is numeric. The other listed names, the DWORD endian variants and REG_BINARY
  // among them, map to Text.
  if (EqualNoCase(typeWord, "REG_DWORD")) return ValueKind::Dword;
  for (const char* text : {"REG_SZ", "REG_MULTI_SZ", "REG_EXPAND_SZ", "REG_DWORD_BIG_ENDIAN", "REG_DWORD_LITTLE_ENDIAN",
                           "REG_BINARY"})
    if (EqualNoCase(typeWord, text)) return ValueKind::Text;
  return ValueKind::Unknown;
}

unsigned long DwordOfData(std::string_view data) {
  // Copied because strtoul needs a zero-terminated string and a view need not end in one.
  std::string text(data);
  // "0x1F" is read as hex 1F, which is 31. "0x" alone is too short to count as hex and reads as
  // decimal, giving 0.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // The mask keeps the low 32 bits, so "-1", which strtoul wraps to ULONG_MAX, ends up as
  // 4294967295.
  return std::strtoul(hex ? text.c_str() + 2 : text.c_str(), nullptr, hex ? 16 : 10) & 0xFFFFFFFFul;
}

long LeadingNumber(std::string_view word) {
  size_t i = 0;
  while (i < word.size() && IsBlank(word[i])) ++i;
  bool negative = false;
  // Only one sign is taken: "-5" gives -5, "+7" gives 7, and "--5" gives 0.
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  long long value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10 + (word[i] - '0');
    // Clamping after each digit keeps the multiply by 10 from ever overflowing long long.
    if (value > 0xFFFFFFFFll) value = 0xFFFFFFFFll;  // kept in range; ids and messages are 32 bits
  }
  return static_cast<long>(negative ? -value : value);
}

RegsCommand ParseCommand(std::string_view line) {
  RegsCommand c;
  std::vector<std::string> words = Words(line);
  // A line with fewer than two words stays Unsupported.
  if (words.size() < 2) return c;
  const std::string &first = words[0], &second = words[1];
  std::string value;
  if (EqualNoCase(first, "Regex")) {
    if (EqualNoCase(second, "add")) c.kind = CommandKind::RegAdd;
    else if (EqualNoCase(second, "delete")) c.kind = CommandKind::RegDelete;
    else if (EqualNoCase(second, "Rename")) c.kind = CommandKind::RegRename;
    else return c;
    // The key is read from the raw line and not from the words, so doubled spaces shift the key
    // path but not the command words.
    c.keyOk = ParseKeyPath(line, c.root, c.subKey);
    c.hasName = OptionValue(line, "/v", c.valueName);
    if (c.kind == CommandKind::RegAdd) {
      c.hasData = OptionValue(line, "/d", c.data);
      c.hasType = OptionValue(line, "/t", c.typeWord);
      c.valueKind = ValueKindOf(c.typeWord);
    } else if (c.kind == CommandKind::RegDelete) {
      // "/va" anywhere wins. Since "/v" also matches inside "/va", hasName is true in that case
      // too.
      c.deleteKind = line.find("/va") != std::string_view::npos ? DeleteKind::AllValues
                     : c.hasName                               ? DeleteKind::Value
                                                               : DeleteKind::Key;
    } else {
      // A sub key with no backslash sits right under the root and has no parent, so renameOk stays
      // false.
      size_t slash = c.subKey.rfind('\\');
      c.renameOk = c.keyOk && slash != std::string::npos;
      // Keeps the parent and appends the line's last word. "Regex Rename HKCU\Software\A\Old New"
      // gives "Software\A\New".
      if (c.renameOk) c.renameTarget = c.subKey.substr(0, slash + 1) + std::string(line.substr(line.rfind(' ') + 1));
    }
    return c;
  }
  if (EqualNoCase(first, "Process")) {
    if (EqualNoCase(second, "kill")) c.kind = CommandKind::ProcessKill;
    else if (EqualNoCase(second, "SafeKill")) c.kind = CommandKind::ProcessSafeKill;
    else return c;
    // The assignment inside the test records that the option is present even when its value is
    // empty; pid is then 0.
    if ((c.hasPid = OptionValue(line, "/pid", value))) c.pid = LeadingNumber(value);
    c.hasProcessName = OptionValue(line, "/name", c.processName);
    if ((c.hasMessage = OptionValue(line, "/msg", value))) c.message = LeadingNumber(value);
  }
  return c;
}

std::string DescribeCommand(const RegsCommand& c) {
  // The key is built only when a branch asks for it.
  auto key = [&c] { return c.keyOk ? std::string(RootName(c.root)) + "\\" + c.subKey : std::string("<bad key path>"); };
  switch (c.kind) {
    case CommandKind::Unsupported: return "unsupported";
    case CommandKind::RegAdd: {
      std::string out = "add " + key();
      // Nothing is described as written unless all three options were found.
      if (!c.hasName || !c.hasData || !c.hasType) return out + " (incomplete: nothing written)";
      if (c.valueKind == ValueKind::Unknown) return out + " (type " + c.typeWord + " unknown: nothing written)";
      out += " value \"" + c.valueName + "\" = ";
      if (c.valueKind == ValueKind::Dword) return out + "REG_DWORD " + std::to_string(DwordOfData(c.data));
      // Every Text kind is shown as REG_SZ with its raw data.
      return out + "REG_SZ \"" + c.data + "\"";
    }
    case CommandKind::RegDelete:
      if (c.deleteKind == DeleteKind::AllValues) return "delete all values of " + key();
      if (c.deleteKind == DeleteKind::Value) return "delete value \"" + c.valueName + "\" of " + key();
      return "delete key " + key() + " with its sub keys";
    case CommandKind::RegRename:
      if (!c.keyOk) return "rename <bad key path>";
      if (!c.renameOk) return "rename " + key() + " (no parent key: nothing done)";
      return "rename " + key() + " to " + RootName(c.root) + "\\" + c.renameTarget;
    case CommandKind::ProcessKill:
      if (c.hasPid) return "kill process " + std::to_string(c.pid);
      // A pid is checked first. A name option with an empty value counts as no target.
      if (c.hasProcessName && !c.processName.empty()) return "kill processes named " + c.processName;
      return "kill (no target: nothing done)";
    case CommandKind::ProcessSafeKill: {
      // Without /msg, the message still shows as 0, followed by a note.
      std::string out = "post message " + std::to_string(c.message) + (c.hasMessage ? "" : " (no /msg)");
      if (c.hasPid) return out + " to the threads of process " + std::to_string(c.pid);
      if (c.hasProcessName) return out + " to the threads of processes named " + c.processName;
      return out + " (no target: nothing done)";
    }
  }
  // Reached only for a value outside the enum.
  return "";
}

bool IsZunpaKey(RegRoot root, std::string_view subKey) {
  // True for the key itself or any key below it, compared case-insensitively. The boundary check
  // stops a longer name that only starts with the prefix from matching.
  auto under = [subKey](std::string_view key) {
    return subKey.size() >= key.size() && EqualNoCase(subKey.substr(0, key.size()), key) &&
           (subKey.size() == key.size() || subKey[key.size()] == '\\');
  };
  // Keys under any other root are always refused.
  if (root != RegRoot::CurrentUser && root != RegRoot::LocalMachine) return false;
  return under("Software\\RUVO") ||
         (root == RegRoot::LocalMachine && under("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa"));
}
