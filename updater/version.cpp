/*
 * Handles version texts of five dot-separated parts for the three packages. SplitVersion feeds
 * NumericParts, which IsOlderVersion and ReleaseNumberOfVersion build on. CompareVersion mixes the
 * numeric older-version guard with text comparison to produce one mode digit. FormatMode,
 * ApplyRepairRequest and HasForcedUpdate work on the resulting mode string, and InstalledFlags
 * turns exact equality of versions into bit flags.
 */
#include "updater/version.h"

#include <cctype>

#include "common/ascii_case.h"

namespace {

const char* const kCodes[kPackageCount] = {"ZP", "GT", "GP"};

}  // namespace

// An index outside 0 to 2 gives "" instead of reading past the table.
const char* PackageCode(int package) { return package >= 0 && package < kPackageCount ? kCodes[package] : ""; }

int PackageFromCode(std::string_view code) {
  for (int p = 0; p < kPackageCount; ++p)
    if (code == kCodes[p]) return p;
  return -1;
}

std::vector<std::string> SplitVersion(std::string_view version) {
  std::vector<std::string> parts;
  size_t begin = 0;
  for (;;) {
    size_t dot = version.find('.', begin);
    // Empty parts are kept: "1..2" gives {"1", "", "2"} and "" gives {""}.
    parts.emplace_back(version.substr(begin, dot == std::string_view::npos ? std::string_view::npos : dot - begin));
    if (dot == std::string_view::npos) return parts;
    begin = dot + 1;
  }
}

namespace {

// The five parts as numbers; false unless each is 1 to 9 decimal digits.
bool NumericParts(std::string_view version, std::array<uint64_t, 5>& numbers) {
  std::vector<std::string> parts = SplitVersion(version);
  if (parts.size() != 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    // The nine-digit cap keeps each part below 10^9, so the uint64_t sum never overflows.
    if (parts[i].empty() || parts[i].size() > 9) return false;
    numbers[i] = 0;
    for (char c : parts[i]) {
      if (c < '0' || c > '9') return false;
      numbers[i] = numbers[i] * 10 + static_cast<uint64_t>(c - '0');
    }
  }
  return true;
}

}  // namespace

bool IsOlderVersion(std::string_view server, std::string_view installed, int package) {
  std::array<uint64_t, 5> s{}, i{};
  if (!NumericParts(server, s) || !NumericParts(installed, i)) return false;
  // The main program starts at index 2. Server "1.0.3.0.1" against installed "9.9.2.0.5" stops at
  // 3 against 2, so it is not older.
  size_t first = package == kMainProgram ? 2 : 0;
  for (size_t p = first; p < 5; ++p)
    if (s[p] != i[p]) return s[p] < i[p];
  return false;
}

uint64_t ReleaseNumberOfVersion(std::string_view version) {
  std::array<uint64_t, 5> parts{};
  if (!NumericParts(version, parts)) return 0;
  uint64_t number = 0;
  for (uint64_t part : parts) {
    // Each part must fit one base-1000 digit; a part of 1000 or more gives 0.
    if (part >= 1000) return 0;
    number = number * 1000 + part;
  }
  return number;
}

int CompareVersion(std::string_view server, std::string_view installed, int package) {
  // An empty server version means no update, while an empty installed version means a forced one.
  if (server.empty()) return 0;
  if (installed.empty()) return 2;
  std::vector<std::string> s = SplitVersion(server), i = SplitVersion(installed);
  if (s.size() != 5) return 0;
  if (IsOlderVersion(server, installed, package)) return 0;  // never backwards
  if (package == kMainProgram) {
    if (i.size() != 5) return 2;
    // Parts are compared as text, so "01" and "1" differ. A change in the third or fourth part
    // forces the update; a change in the fifth alone makes it optional.
    if (!EqualNoCase(s[2], i[2]) || !EqualNoCase(s[3], i[3])) return 2;
    return EqualNoCase(s[4], i[4]) ? 0 : 1;
  }
  if (i.size() != 5) return 1;
  return EqualNoCase(server, installed) ? 0 : 1;
}

VersionReply CheckVersionReply(std::string_view reply) {
  // Drops anything from the first zero byte on, so a padded buffer is measured by its text.
  reply = reply.substr(0, reply.find('\0'));
  if (!reply.empty() && reply[0] == '<') return VersionReply::Html;
  if (reply.size() < 9) return VersionReply::TooShort;
  return VersionReply::Ok;
}

std::string TrimVersion(std::string_view text) {
  auto trim = [&text](auto isDropped) {
    while (!text.empty() && isDropped(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && isDropped(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  };
  trim([](unsigned char c) { return c == '\n'; });
  trim([](unsigned char c) { return std::isspace(c) != 0; });
  return std::string(text);
}

std::string FormatMode(const std::array<int, 3>& digits) {
  std::string mode;
  // Each digit is assumed to be 0 to 9, giving "012" for {0, 1, 2}.
  for (int d : digits) mode += static_cast<char>('0' + d);
  return mode;
}

std::string ApplyRepairRequest(std::string mode, std::string_view up) {
  // Position 0 is never changed. Mode "010" with request "002" gives "012".
  for (size_t p = 1; p <= 2 && p < mode.size(); ++p)
    if (p < up.size() && up[p] == '2') mode[p] = '2';
  return mode;
}

bool HasForcedUpdate(std::string_view mode) { return mode.find('2') != std::string_view::npos; }

int InstalledFlags(const std::array<std::string, 3>& installed, const std::array<std::string, 3>& server) {
  const int bits[kPackageCount] = {kMainCurrent, kChatCurrent, kGiftCurrent};
  int flags = 0;
  for (int p = 0; p < kPackageCount; ++p)
    if (installed[p] == server[p]) flags |= bits[p];
  return flags;
}
