// Version texts of the three update packages and the decisions built on them:
// the digit of each package in the update mode, the repair request, the
// "installed equals server" flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Packages in their fixed order (positions of the update mode).
enum Package { kMainProgram = 0, kChatLibrary = 1, kGiftLibrary = 2 };
inline constexpr int kPackageCount = 3;

// Short names of the package files and of the signed statements: "ZP", "GT", "GP".
const char* PackageCode(int package);
// -1 for an unknown code.
int PackageFromCode(std::string_view code);

// Splits at every "." (empty parts kept).
std::vector<std::string> SplitVersion(std::string_view version);

// Whether `server` is an older version than `installed`: both five parts of
// decimal digits, compared part by part as numbers (for the main program only
// parts 3 to 5, the parts its update digit looks at). False when either cannot
// be ordered.
bool IsOlderVersion(std::string_view server, std::string_view installed, int package);

// The release number a publisher gives a version by default: the five parts,
// each below 1000, as digits of base 1000 (1.0.0.0.7 is 1000000000007); 0 when
// the version has other parts.
uint64_t ReleaseNumberOfVersion(std::string_view version);

// The update digit of one package: 0 current (also when the server announces
// an older version than the installed one: that is never an update), 1
// optional update, 2 forced.
int CompareVersion(std::string_view server, std::string_view installed, int package);

// What a version request's reply means.
enum class VersionReply { Ok, Html, TooShort };
// The reply text up to its first zero byte, checked: "<" first is an HTML page,
// under nine characters is too short.
VersionReply CheckVersionReply(std::string_view reply);
// Line feeds, then white space, removed from both ends.
std::string TrimVersion(std::string_view text);

// "%d%d%d" of the three digits.
std::string FormatMode(const std::array<int, 3>& digits);
// Positions 1 and 2 become "2" where the repair request has a "2".
std::string ApplyRepairRequest(std::string mode, std::string_view up);
// True when the mode is not empty and holds a "2".
bool HasForcedUpdate(std::string_view mode);

// Bit 4 main program, 2 picture chat, 1 picture gift: installed equals server (exact).
int InstalledFlags(const std::array<std::string, 3>& installed, const std::array<std::string, 3>& server);
inline constexpr int kMainCurrent = 4, kChatCurrent = 2, kGiftCurrent = 1;
