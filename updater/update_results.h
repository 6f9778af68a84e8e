// What the updater tells the user and the main program at the end of a run,
// decided from the update mode and the "installed equals server" flags.
#pragma once

#include <string_view>

// The result box of an optional update when the main program was not running:
// "升级成功！" or "升级失败！".
const char* OptionalUpdateResult(std::string_view mode, int installedFlags);
// The result box of a forced update when its progress window closes; null when
// nothing is shown (a main program build that was only optional).
const char* ForcedUpdateResult(std::string_view mode, int installedFlags);
// Whether the main program is told that new tag libraries are in place (message 1037).
bool LibrariesReplaced(std::string_view mode, int installedFlags);
// Whether the forced update restarts the main program before its result box.
bool RestartBeforeResult(std::string_view mode);
