/*
 * Turns the two global hotkeys' profile values into chords and back, builds a chord's modifiers
 * from the keys held in the settings dialog, refuses clashing chords and spells a chord out for
 * the user. ReadHotkeyChords stores the defaults through WriteHotkeyChords when MainKey1 reads 0,
 * so a first run leaves all four values written. The settings dialog runs ChordModifiers, then
 * ChordRefused, on each captured key.
 */
#include "mainwnd/hotkey_rules.h"

namespace zunpa {

namespace {
// Virtual keys named through the layout (VK_CONTROL, VK_SHIFT, VK_MENU).
constexpr unsigned kVkControl = 0x11, kVkShift = 0x10, kVkMenu = 0x12;
}  // namespace

HotkeyChords ReadHotkeyChords(const HotkeyProfile& profile) {
  // Only MainKey1 is tested, so with MainKey1 set and QQKey1 at 0 the picture chord is taken with
  // no modifiers.
  if (profile.read("MainKey1") == 0) {
    HotkeyChords chords{kDefaultMainChord, kDefaultPictureChord};
    WriteHotkeyChords(profile, chords);
    return chords;
  }
  HotkeyChords chords;
  chords.main = {static_cast<unsigned>(profile.read("MainKey1")), static_cast<unsigned>(profile.read("MainKey2"))};
  chords.picture = {static_cast<unsigned>(profile.read("QQKey1")), static_cast<unsigned>(profile.read("QQKey2"))};
  return chords;
}

void WriteHotkeyChords(const HotkeyProfile& profile, const HotkeyChords& chords) {
  profile.write("MainKey1", static_cast<int>(chords.main.modifiers));
  profile.write("MainKey2", static_cast<int>(chords.main.key));
  profile.write("QQKey1", static_cast<int>(chords.picture.modifiers));
  profile.write("QQKey2", static_cast<int>(chords.picture.key));
}

unsigned ChordModifiers(const HeldKeys& held) {
  // Ctrl outranks Shift and Win, and with Ctrl held Alt outranks Shift: Ctrl+Shift+Alt gives
  // Control|Alt (2|1 = 3) and Shift is dropped.
  if (held.ctrl) return held.alt ? kModControl | kModAlt : held.shift ? kModControl | kModShift : kModControl;
  // Shift with Alt held or an Alt key-down seen gives Shift|Alt (4|1 = 5); a held Win is dropped.
  if (held.shift) return held.alt || held.altDownSeen ? kModShift | kModAlt : kModShift;
  if (held.win) return kModWin;
  // Alt without Ctrl or Shift counts only through altDownSeen, never through held.alt.
  if (held.altDownSeen) return kModAlt;
  return 0;
}

bool ChordRefused(const HotkeyChord& chord, ChordField field, const HotkeyChords& current) {
  if (chord.modifiers == kModControl) {
    switch (chord.key) {
      case 'A': case 'C': case 'X': case 'V': case 'S': case 'E': return true;
      default: break;
    }
  }
  // Only the other field's chord is compared, so re-entering a field's own chord is never refused.
  return chord == (field == ChordField::Main ? current.picture : current.main);
}

std::string ChordText(const HotkeyChord& chord, const std::function<std::string(unsigned vk)>& keyName) {
  // A chord missing either part gives empty text, so a box whose chord has no modifiers shows
  // nothing.
  if (chord.key == 0 || chord.modifiers == 0) return "";
  std::string text;
  if (chord.modifiers & kModControl) text += keyName(kVkControl) + " + ";
  if (chord.modifiers & kModShift) text += keyName(kVkShift) + " + ";
  if (chord.modifiers & kModAlt) text += keyName(kVkMenu) + " + ";
  if (chord.modifiers & kModWin) text += "WIN + ";
  return text + keyName(chord.key);
}

}  // namespace zunpa
