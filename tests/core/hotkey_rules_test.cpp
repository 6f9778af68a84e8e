// The hotkey chords: profile values and their defaults, the chord typed in the
// settings dialog, the refused chords and the text the user sees.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mainwnd/hotkey_rules.h"

using namespace zunpa;

namespace {

struct FakeProfile {
  std::map<std::string, int> values;
  int writes = 0;
  HotkeyProfile Profile() {
    return {[this](const char* name) { auto it = values.find(name); return it == values.end() ? 0 : it->second; },
            [this](const char* name, int value) { values[name] = value; ++writes; }};
  }
};

TEST(HotkeyRules, ProfileDefaultsRule) {
  struct Case {
    const char* what;
    std::map<std::string, int> stored;
    HotkeyChords expected;
    bool written;  // all four values written back
  } cases[] = {
      {"fresh profile", {}, {{2, 'W'}, {2, 'Q'}}, true},
      {"MainKey1 0 resets the others", {{"MainKey1", 0}, {"MainKey2", 'K'}, {"QQKey1", 3}, {"QQKey2", 'P'}},
       {{2, 'W'}, {2, 'Q'}}, true},
      {"saved chords are taken as they are", {{"MainKey1", 3}, {"MainKey2", 'K'}, {"QQKey1", 3}, {"QQKey2", 'P'}},
       {{3, 'K'}, {3, 'P'}}, false},
      {"a missing value reads 0", {{"MainKey1", 4}, {"MainKey2", 'K'}}, {{4, 'K'}, {0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProfile profile{c.stored};
    HotkeyChords chords = ReadHotkeyChords(profile.Profile());
    EXPECT_EQ(chords.main, c.expected.main);
    EXPECT_EQ(chords.picture, c.expected.picture);
    EXPECT_EQ(profile.writes, c.written ? 4 : 0);
    if (c.written) {
      EXPECT_EQ(profile.values["MainKey1"], 2);
      EXPECT_EQ(profile.values["MainKey2"], 0x57);
      EXPECT_EQ(profile.values["QQKey1"], 2);
      EXPECT_EQ(profile.values["QQKey2"], 0x51);
    }
  }
}

TEST(HotkeyRules, ModifiersFromHeldKeys) {
  struct Case {
    HeldKeys held;
    unsigned expected;
  } cases[] = {
      {{}, 0},                                      // a letter alone changes nothing
      {{.ctrl = true}, kModControl},
      {{.ctrl = true, .shift = true}, kModControl | kModShift},
      {{.ctrl = true, .alt = true}, kModControl | kModAlt},
      {{.ctrl = true, .shift = true, .alt = true}, kModControl | kModAlt},  // Ctrl+Alt+Shift+K is Ctrl+Alt
      {{.ctrl = true, .altDownSeen = true}, kModControl},                   // with Ctrl only the held Alt counts
      {{.shift = true}, kModShift},
      {{.shift = true, .alt = true}, kModShift | kModAlt},
      {{.shift = true, .altDownSeen = true}, kModShift | kModAlt},
      {{.shift = true, .win = true}, kModShift},
      {{.win = true}, kModWin},
      {{.win = true, .altDownSeen = true}, kModWin},
      {{.altDownSeen = true}, kModAlt},
      {{.alt = true}, 0},  // Alt seen only through its key-down
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChordModifiers(c.held), c.expected)
        << c.held.ctrl << c.held.shift << c.held.alt << c.held.win << c.held.altDownSeen;
  }
}

TEST(HotkeyRules, RefusedChords) {
  const HotkeyChords current{{kModControl, 'W'}, {kModControl, 'Q'}};
  struct Case {
    HotkeyChord chord;
    ChordField field;
    bool refused;
  } cases[] = {
      {{kModControl, 'C'}, ChordField::Picture, true},
      {{kModControl, 'C'}, ChordField::Main, true},
      {{kModControl, 'A'}, ChordField::Main, true},
      {{kModControl, 'X'}, ChordField::Main, true},
      {{kModControl, 'V'}, ChordField::Main, true},
      {{kModControl, 'S'}, ChordField::Main, true},
      {{kModControl, 'E'}, ChordField::Main, true},
      {{kModControl, 'D'}, ChordField::Main, false},
      {{kModControl | kModAlt, 'C'}, ChordField::Main, false},  // only plain Ctrl is the editors'
      {{kModShift, 'C'}, ChordField::Main, false},
      {{kModControl, 'Q'}, ChordField::Main, true},      // the picture field holds it
      {{kModControl, 'W'}, ChordField::Picture, true},   // the main field holds it
      {{kModControl, 'Q'}, ChordField::Picture, false},  // its own chord again
      {{kModControl, 'W'}, ChordField::Main, false},
      {{kModControl | kModShift, 'Q'}, ChordField::Main, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChordRefused(c.chord, c.field, current), c.refused)
        << c.chord.modifiers << " " << static_cast<char>(c.chord.key) << " field " << static_cast<int>(c.field);
  }
}

TEST(HotkeyRules, ChordText) {
  auto name = [](unsigned vk) -> std::string {
    switch (vk) {
      case 0x11: return "Ctrl";
      case 0x10: return "Shift";
      case 0x12: return "Alt";
      case 0x70: return "F1";
      default: return std::string(1, static_cast<char>(vk));
    }
  };
  struct Case {
    HotkeyChord chord;
    const char* text;
  } cases[] = {
      {{kModControl, 'Q'}, "Ctrl + Q"},
      {{kModControl | kModAlt, 'P'}, "Ctrl + Alt + P"},
      {{kModControl | kModShift | kModAlt | kModWin, 'K'}, "Ctrl + Shift + Alt + WIN + K"},
      {{kModShift | kModAlt, 0x70}, "Shift + Alt + F1"},
      {{kModWin, 'D'}, "WIN + D"},
      {{0, 'Q'}, ""},
      {{kModControl, 0}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChordText(c.chord, name), c.text);
}

}  // namespace
