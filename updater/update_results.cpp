/*
 * Maps the three-character update mode and the installed-equals-server bit flags to what a run
 * reports at its end. Position 0 of the mode is the main program and positions 1 and 2 are the two
 * libraries; a missing position reads as '0'. The result texts are shared constants, so callers
 * compare or show the returned pointers without freeing them.
 */
#include "updater/update_results.h"

#include "updater/version.h"

namespace {

constexpr const char* kSuccess = "升级成功！";
constexpr const char* kFailure = "升级失败！";

char Digit(std::string_view mode, size_t position) { return position < mode.size() ? mode[position] : '0'; }

// A library update succeeded when each library it concerned is now current.
bool LibrariesCurrent(std::string_view mode, int flags) {
  // Only the first library with a nonzero digit is checked. For mode "011", only the chat flag
  // decides.
  if (Digit(mode, 1) != '0') return (flags & kChatCurrent) != 0;
  if (Digit(mode, 2) != '0') return (flags & kGiftCurrent) != 0;
  return true;
}

}  // namespace

const char* OptionalUpdateResult(std::string_view mode, int flags) {
  if (Digit(mode, 0) != '0') return (flags & kMainCurrent) ? kSuccess : kFailure;
  return LibrariesCurrent(mode, flags) ? kSuccess : kFailure;
}

const char* ForcedUpdateResult(std::string_view mode, int flags) {
  if (!(flags & kMainCurrent)) return kFailure;
  switch (Digit(mode, 0)) {
    case '2': return kSuccess;
    case '0': return LibrariesCurrent(mode, flags) ? kSuccess : kFailure;
    default: return nullptr;
  }
}

bool LibrariesReplaced(std::string_view mode, int flags) {
  return ((flags & kChatCurrent) && Digit(mode, 1) != '0') || ((flags & kGiftCurrent) && Digit(mode, 2) != '0');
}

bool RestartBeforeResult(std::string_view mode) {
  // Restarts first when the main program is forced, or when neither library is forced.
  return Digit(mode, 0) == '2' || (Digit(mode, 1) != '2' && Digit(mode, 2) != '2');
}
