// Names of zip entries as the package reader writes them below its
// destination folder. Entry names come from a downloaded file: whatever they
// say, the file written must lie inside the destination folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Longest entry name accepted, in bytes (a longer one is refused, never cut:
// two cut names could name the same file).
inline constexpr size_t kMaxEntryName = 260;

// The entry name made safe: repeatedly drops a leading drive prefix (any
// character and ':'), a leading '\' or '/', a leading "..\" or "../", and
// everything up to and including the first "\..\", "\../", "/../" or "/..\".
std::string SafeEntryName(std::string_view name);

// The second check, whatever the first made of the name: the path below the
// destination folder that the name resolves to, with '\' separators ("" for
// the folder itself). Empty and "." steps are dropped and ".." steps climb;
// none may climb above the folder, and no step may hold ':' (a drive or a
// stream), a control or wildcard character, or consist of dots and blanks
// only, nor end in a dot or blank (Windows would drop them and name another
// file), nor be a DOS device name (CON, NUL, COM1, LPT1 ..., with or without
// an extension) or hold a short-name tail ("~" and a digit: ZUNPAU~1.EXE is
// the updater's own file). Nothing when the name is refused, or when the
// name is longer than kMaxEntryName bytes.
std::optional<std::string> ResolveInsideFolder(std::string_view safeName);
