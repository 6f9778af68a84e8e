// The two global hotkeys without the system: their chords, the profile values
// and their defaults, how the settings dialog turns held keys into a chord,
// which chords it refuses, and how a chord is written for the user.
#pragma once

#include <functional>
#include <string>

namespace zunpa {

// Modifier flags as RegisterHotKey takes them.
enum : unsigned { kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8 };

struct HotkeyChord {
  unsigned modifiers = 0;
  unsigned key = 0;  // virtual-key code
  bool operator==(const HotkeyChord&) const = default;
};

// Ctrl + W shows or hides the main window; Ctrl + Q turns the chat sentence into a picture.
inline constexpr HotkeyChord kDefaultMainChord{kModControl, 0x57};
inline constexpr HotkeyChord kDefaultPictureChord{kModControl, 0x51};

struct HotkeyChords {
  HotkeyChord main;
  HotkeyChord picture;
};

// Integer values of the profile section "config" (a missing value reads 0).
struct HotkeyProfile {
  std::function<int(const char* name)> read;
  std::function<void(const char* name, int value)> write;
};

// Reads MainKey1/MainKey2/QQKey1/QQKey2. When MainKey1 reads 0 all four take
// their defaults and are written back; otherwise they are taken as they are.
HotkeyChords ReadHotkeyChords(const HotkeyProfile& profile);
void WriteHotkeyChords(const HotkeyProfile& profile, const HotkeyChords& chords);

// The keys held while another key goes down in the settings dialog.
struct HeldKeys {
  bool ctrl = false, shift = false, alt = false, win = false;
  bool altDownSeen = false;  // an Alt key-down went by and no key-up yet
};
// The modifiers of the chord being typed; 0 when no modifier counts (the key is ignored).
unsigned ChordModifiers(const HeldKeys& held);

enum class ChordField { Main, Picture };
// Refused: plain Ctrl with one of the editing shortcuts A, C, X, V, S, E, or the
// chord the other field already holds.
bool ChordRefused(const HotkeyChord& chord, ChordField field, const HotkeyChords& current);

// "Ctrl + Shift + Q": the modifier names in the order Ctrl, Shift, Alt, Win,
// each followed by " + ", then the key's name; empty for an incomplete chord.
// `keyName` names a virtual key as the keyboard layout does.
std::string ChordText(const HotkeyChord& chord, const std::function<std::string(unsigned vk)>& keyName);

}  // namespace zunpa
