// zunpa.exe's global hotkeys as a user meets them under Wine: real key presses,
// the settings dialog opened from the main menu, chords held by another program.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include "mainwnd/bar_layout.h"
#include "support/ui_support.h"
#include "win/afx.h"

namespace {

POINT Centre(const SkinRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

int ProfileInt(const char* name) {
  CWinApp profile;
  profile.m_strProfileName = "zunpa";
  profile.SetRegistryKey("RUVO");
  return static_cast<int>(profile.GetProfileInt("config", name, -1));
}

// A chord as the dialog shows it: the keyboard layout's key names joined by " + ".
std::string Named(std::initializer_list<WORD> keys) {
  std::string text;
  for (WORD vk : keys) {
    wchar_t name[32] = {};
    GetKeyNameTextW(static_cast<LONG>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16, name, 32);
    text += (text.empty() ? "" : " + ") + Narrow(name);
  }
  return text;
}

// Whether this process can take the chord itself (it is then given back at once).
bool ChordFree(UINT modifiers, UINT key) {
  if (!RegisterHotKey(nullptr, 0x2345, modifiers, key)) return false;
  UnregisterHotKey(nullptr, 0x2345);
  return true;
}

class HotkeyTest : public testing::Test {
 protected:
  void SetUp() override {
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
    CXmlReader reader;
    ASSERT_TRUE(reader.LoadFile(program_.path() + "skin\\default\\config.xml"));
    ReadBarSkin(reader, program_.path() + "skin\\default\\", false, skin_);
  }
  void TearDown() override {
    if (p_.process) {
      wintest::CloseMainWindowAndWait(p_, 10000);
      CloseHandle(p_.process);
    }
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
  }
  HWND StartBar() {
    p_ = wintest::Start(program_.exe(), "");
    HWND bar = wintest::WaitForWindow(p_.pid, L"#32770", "Zunpa", 30000);
    wintest::WaitFor([&] { return bar && IsWindowVisible(bar); }, 10000);
    return bar;
  }
  // Main menu, 设置, 热键设置: the settings dialog.
  HWND OpenSettings(HWND bar) {
    POINT menuButton = Centre(skin_.menu.dst);
    wintest::ClickAt(bar, menuButton.x, menuButton.y);
    HWND menu = wintest::WaitForVisibleClass(p_.pid, L"#32768", 3000);
    if (!menu) return nullptr;
    RECT m = wintest::WindowRect(menu), inner;
    GetClientRect(menu, &inner);
    int border = ((m.bottom - m.top) - inner.bottom) / 2, item = GetSystemMetrics(SM_CYMENU);
    wintest::MoveMouseTo(m.left + 40, m.top + border + item + item / 2 + item / 2);  // 设置 opens its sub-menu
    HWND sub = wintest::WaitForVisibleClass(p_.pid, L"#32768", 3000, menu);
    if (!sub) return nullptr;
    RECT s = wintest::WindowRect(sub);
    wintest::MoveMouseTo(s.left + 40, s.top + border + item / 2);
    wintest::ClickAt(sub, 40, item / 2);
    return wintest::WaitForVisibleClass(p_.pid, L"#32770", 5000, bar, "Zunpa热键设置");
  }
  // Clicks into a chord box of the dialog and presses the chord there.
  void PressInBox(HWND dialog, int boxId, std::initializer_list<WORD> chord) {
    HWND box = GetDlgItem(dialog, boxId);
    RECT r;
    GetClientRect(box, &r);
    wintest::ClickAt(box, r.right / 2, r.bottom / 2);
    wintest::WaitForFocus(box);
    wintest::PressKeys(chord);
  }
  void ClickButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    RECT r;
    GetClientRect(button, &r);
    wintest::ClickAt(button, r.right / 2, r.bottom / 2);
  }

  static constexpr int kPictureBox = 1036, kMainBox = 1045, kOk = 1033, kDefaults = 1034;
  wintest::ProgramFolder program_{true};
  BarSkin skin_;
  wintest::Process p_;
};

TEST_F(HotkeyTest, MainWindowHotkeyHidesAndShowsTheBar) {
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  // A fresh profile: the defaults are written at the first registration and both chords are held.
  EXPECT_EQ(ProfileInt("MainKey1"), MOD_CONTROL);
  EXPECT_EQ(ProfileInt("MainKey2"), 'W');
  EXPECT_EQ(ProfileInt("QQKey1"), MOD_CONTROL);
  EXPECT_EQ(ProfileInt("QQKey2"), 'Q');
  EXPECT_FALSE(ChordFree(MOD_CONTROL, 'W'));
  EXPECT_FALSE(ChordFree(MOD_CONTROL, 'Q'));

  // Whatever window has the focus: the first press sends the bar to the tray, the second brings it back.
  for (int round = 0; round < 2; ++round) {
    wintest::PressKeys({VK_CONTROL, 'W'});
    EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(bar); }, 3000)) << round;
    wintest::PressKeys({VK_CONTROL, 'W'});
    EXPECT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(bar); }, 3000)) << round;
  }
  // The bar shown again is activated (by its own thread, a moment after it shows).
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::IsForeground(bar); }, 5000)) << wintest::ForegroundReport();
}

TEST_F(HotkeyTest, SettingsDialogMovesThePictureHotkey) {
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  HWND dialog = OpenSettings(bar);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowEnabled(bar); }, 3000));  // modal
  EXPECT_EQ(wintest::WindowText(GetDlgItem(dialog, kPictureBox)), Named({VK_CONTROL, 'Q'}));
  EXPECT_EQ(wintest::WindowText(GetDlgItem(dialog, kMainBox)), Named({VK_CONTROL, 'W'}));
  EXPECT_EQ(wintest::WindowText(GetDlgItem(dialog, 1048)), "请您在热键输入框内同时按ctrl键+英文字母键");

  // A letter alone changes nothing; Ctrl+Alt+Shift+K is taken as Ctrl+Alt+K; Ctrl+Alt+P for pictures.
  auto boxText = [&](int id) { return wintest::WindowText(GetDlgItem(dialog, id)); };
  PressInBox(dialog, kMainBox, {'K'});
  EXPECT_EQ(boxText(kMainBox), Named({VK_CONTROL, 'W'}));
  PressInBox(dialog, kMainBox, {VK_CONTROL, VK_MENU, VK_SHIFT, 'K'});
  EXPECT_TRUE(wintest::WaitFor([&] { return boxText(kMainBox) == Named({VK_CONTROL, VK_MENU, 'K'}); }, 3000))
      << boxText(kMainBox);
  EXPECT_EQ(ProfileInt("MainKey2"), 'W');  // nothing is saved before OK
  ClickButton(dialog, kDefaults);
  EXPECT_TRUE(wintest::WaitFor([&] { return boxText(kMainBox) == Named({VK_CONTROL, 'W'}); }, 3000));
  PressInBox(dialog, kPictureBox, {VK_CONTROL, VK_MENU, 'P'});
  EXPECT_TRUE(wintest::WaitFor([&] { return boxText(kPictureBox) == Named({VK_CONTROL, VK_MENU, 'P'}); }, 3000))
      << boxText(kPictureBox);

  // The editors' shortcuts and the other box's chord are refused with a message; the chords stay.
  // (A chord registered right now, such as Ctrl+W, never reaches the dialog: the system takes it.)
  struct Refused {
    int box;
    std::initializer_list<WORD> keys;
  } refused[] = {
      {kPictureBox, {VK_CONTROL, 'C'}},
      {kMainBox, {VK_CONTROL, 'V'}},
      {kMainBox, {VK_CONTROL, 'E'}},
      {kMainBox, {VK_CONTROL, VK_MENU, 'P'}},
  };
  HWND previous = nullptr;
  for (const Refused& r : refused) {
    const std::string expected = Named(r.keys) + "已被系统占用，请您更换其它快捷键";
    SCOPED_TRACE(expected);
    PressInBox(dialog, r.box, r.keys);
    HWND box = wintest::WaitForMessageBox("Zunpa提示!", 10000, previous);
    ASSERT_TRUE(box);
    EXPECT_EQ(wintest::MessageBoxText(box), expected);
    EXPECT_TRUE(wintest::PressMessageBoxButton(box, IDOK));
    EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindow(box); }, 3000));
    previous = box;
  }
  EXPECT_EQ(boxText(kPictureBox), Named({VK_CONTROL, VK_MENU, 'P'}));
  EXPECT_EQ(boxText(kMainBox), Named({VK_CONTROL, 'W'}));

  // OK saves and closes without asking; the new chord is held at once and Ctrl+Q is free for others.
  ClickButton(dialog, kOk);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindow(dialog); }, 5000));
  EXPECT_FALSE(wintest::WaitForMessageBox("快捷健设置", 1000));
  EXPECT_EQ(ProfileInt("QQKey1"), MOD_CONTROL | MOD_ALT);
  EXPECT_EQ(ProfileInt("QQKey2"), 'P');
  EXPECT_EQ(ProfileInt("MainKey1"), MOD_CONTROL);
  EXPECT_EQ(ProfileInt("MainKey2"), 'W');
  EXPECT_TRUE(wintest::WaitFor([] { return ChordFree(MOD_CONTROL, 'Q'); }, 3000));
  EXPECT_FALSE(ChordFree(MOD_CONTROL | MOD_ALT, 'P'));
  EXPECT_FALSE(ChordFree(MOD_CONTROL, 'W'));
  EXPECT_TRUE(IsWindowEnabled(bar));
  // The main-window hotkey still works after re-registration.
  wintest::PressKeys({VK_CONTROL, 'W'});
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(bar); }, 3000));
}

TEST_F(HotkeyTest, ClosingAChangedDialogAsksWhetherToSave) {
  struct Case {
    int answer;
    int savedMainKey;
  } cases[] = {{IDNO, 'W'}, {IDYES, 'D'}};
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    HWND dialog = OpenSettings(bar);
    ASSERT_TRUE(dialog);
    PressInBox(dialog, kMainBox, {VK_CONTROL, 'D'});
    EXPECT_TRUE(wintest::WaitFor([&] { return wintest::WindowText(GetDlgItem(dialog, kMainBox)) == Named({VK_CONTROL, 'D'}); },
                                 3000));
    wintest::PressKeys({VK_MENU, VK_F4});  // closing as the caption's button does (Wine draws no caption without a window manager)
    HWND ask = wintest::WaitForMessageBox("快捷健设置", 10000);
    ASSERT_TRUE(ask);
    EXPECT_EQ(wintest::MessageBoxText(ask), "设置发生改变是否保存?");
    EXPECT_TRUE(wintest::PressMessageBoxButton(ask, c.answer));
    EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindow(dialog) && !IsWindow(ask); }, 5000));
    EXPECT_EQ(ProfileInt("MainKey2"), c.savedMainKey);
    EXPECT_EQ(ChordFree(MOD_CONTROL, 'W'), c.savedMainKey != 'W');
    EXPECT_EQ(ChordFree(MOD_CONTROL, 'D'), c.savedMainKey != 'D');
  }
}

TEST_F(HotkeyTest, ChordHeldByAnotherProgramGivesTheConflictBox) {
  ASSERT_TRUE(RegisterHotKey(nullptr, 0x2346, MOD_CONTROL, 'W'));
  p_ = wintest::Start(program_.exe(), "");
  HWND box = wintest::WaitForMessageBox("Zunpa", 30000);
  ASSERT_TRUE(box);
  EXPECT_EQ(wintest::MessageBoxText(box), "热键注册发生冲突");
  EXPECT_TRUE(wintest::PressMessageBoxButton(box, IDOK));
  // Only the main-window chord failed: one box, the bar comes up and holds the picture chord.
  HWND bar = wintest::WaitForVisibleClass(p_.pid, L"#32770", 30000, box, "Zunpa");
  ASSERT_TRUE(bar);
  EXPECT_FALSE(wintest::WaitForMessageBox("Zunpa", 1000, bar));
  EXPECT_FALSE(ChordFree(MOD_CONTROL, 'Q'));
  // The chord stays with its first holder: the press does not reach the bar.
  wintest::PressKeys({VK_CONTROL, 'W'});
  Sleep(500);
  EXPECT_TRUE(IsWindowVisible(bar));
  UnregisterHotKey(nullptr, 0x2346);
}

}  // namespace
