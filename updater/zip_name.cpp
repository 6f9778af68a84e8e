/*
 * Turns a zip entry name into a path below the destination folder in two passes. SafeEntryName
 * peels off leading pieces that point elsewhere. ResolveInsideFolder then splits what is left,
 * resolves "." and ".." steps, and refuses any step Windows would not read as a plain file. The
 * helpers judge one step at a time and share no state.
 */
#include "updater/zip_name.h"

#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Drops one leading piece that the rule removes; false when none is left.
bool DropLeadingPiece(std::string& name) {
  // Any first character followed by ':' counts as a drive prefix. The loop in SafeEntryName keeps
  // peeling, so "C:/../x" becomes "/../x", then "../x", then "x".
  if (name.size() >= 2 && name[1] == ':') {
    name.erase(0, 2);
    return true;
  }
  if (!name.empty() && IsSeparator(name[0])) {
    name.erase(0, 1);
    return true;
  }
  if (name.size() >= 3 && name[0] == '.' && name[1] == '.' && IsSeparator(name[2])) {
    name.erase(0, 3);
    return true;
  }
  // Drops everything up to the first inner climb: "a/../b" matches at i = 1 and erases four
  // characters, leaving "b".
  for (size_t i = 0; i + 3 < name.size(); ++i) {
    if (IsSeparator(name[i]) && name[i + 1] == '.' && name[i + 2] == '.' && IsSeparator(name[i + 3])) {
      name.erase(0, i + 4);
      return true;
    }
  }
  return false;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (also with the superscript digits ¹²³),
// CONIN$, CONOUT$: Windows opens the device whatever the extension.
bool IsDeviceName(const std::string& step) {
  // Only the part before the first dot counts, and trailing blanks are trimmed, so "con .txt"
  // gives base "CON" and is refused.
  std::string base = step.substr(0, step.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = Upper(c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
    return true;
  if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) return false;
  // After COM or LPT there must be exactly one ASCII digit or one of the listed two-byte
  // sequences: "COM1.log" is a device, "COM10" is not.
  std::string digit = base.substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
         digit == "\xC2\xB3";
}

// "~" followed by a digit: the tail of an 8.3 short name, which can name a
// long-named file (the updater's own "zunpaUpdate.exe" is ZUNPAU~1.EXE).
bool HasShortNameTail(const std::string& step) {
  for (size_t i = 0; i + 1 < step.size(); ++i)
    if (step[i] == '~' && step[i + 1] >= '0' && step[i + 1] <= '9') return true;
  return false;
}

bool IsAcceptableStep(const std::string& step) {
  if (IsDeviceName(step) || HasShortNameTail(step)) return false;
  bool onlyDotsAndBlanks = true;
  for (unsigned char c : step) {
    if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
    if (c != '.' && c != ' ') onlyDotsAndBlanks = false;
  }
  // step is never empty here because ResolveInsideFolder skips empty steps; "..." is refused as
  // dots only, "a." for its trailing dot.
  return !onlyDotsAndBlanks && step.back() != '.' && step.back() != ' ';
}

}  // namespace

std::string SafeEntryName(std::string_view entryName) {
  std::string name(entryName);
  while (DropLeadingPiece(name)) {
  }
  return name;
}

std::optional<std::string> ResolveInsideFolder(std::string_view safeName) {
  if (safeName.size() > kMaxEntryName) return std::nullopt;
  std::vector<std::string> steps;
  size_t begin = 0;
  // Running while begin <= size reads the last step even when it is empty; a trailing separator
  // gives an empty step, and begin ends at size + 1.
  while (begin <= safeName.size()) {
    size_t end = begin;
    while (end < safeName.size() && !IsSeparator(safeName[end])) ++end;
    std::string step(safeName.substr(begin, end - begin));
    begin = end + 1;
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // A climb with nothing to climb from refuses the whole name: "a/../../x" pops "a", then
      // fails here, while "a/./b/../c" resolves to "a\c".
      if (steps.empty()) return std::nullopt;
      steps.pop_back();
      continue;
    }
    if (!IsAcceptableStep(step)) return std::nullopt;
    steps.push_back(std::move(step));
  }
  std::string path;
  for (const std::string& step : steps) path += (path.empty() ? "" : "\\") + step;
  return path;
}
