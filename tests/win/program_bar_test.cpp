// zunpa.exe's bar as a user meets it: real mouse input under Wine, state and
// pixels read back from the screen.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <vector>

#include "mainwnd/bar_layout.h"
#include "support/ui_support.h"
#include "win/afx.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

POINT Centre(const SkinRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The colours of a 5 x 5 grid over a client rectangle of the window.
std::vector<COLORREF> Look(HWND window, const SkinRect& r) {
  std::vector<COLORREF> colours;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      POINT p = {r.left + 2 + (r.Width() - 4) * i / 4, r.top + 2 + (r.Height() - 4) * j / 4};
      ClientToScreen(window, &p);
      colours.push_back(wintest::ScreenPixel(p.x, p.y));
    }
  return colours;
}

void SetRunValue(bool present) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  if (present) {
    const wchar_t value[] = L"\"C:\\zunpa.exe\"";
    RegSetValueExW(key, L"zunpa", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  } else {
    RegDeleteValueW(key, L"zunpa");
  }
  RegCloseKey(key);
}

bool RunValuePresent() {
  return SHGetValueW(HKEY_LOCAL_MACHINE, kRunKey, L"zunpa", nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Dark pixels (menu text colour) in the strip left of a menu's texts, where the checked square goes.
int DarkPixelsLeftOfText(HWND menu) {
  RECT r = wintest::WindowRect(menu);
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left + 4; x < r.left + 17; ++x) {
      COLORREF c = wintest::ScreenPixel(x, y);
      if (GetRValue(c) < 120 && GetGValue(c) < 120 && GetBValue(c) < 140) ++dark;
    }
  return dark;
}

class BarTest : public testing::Test {
 protected:
  void SetUp() override {
    CWinApp profile;
    profile.m_strProfileName = "zunpa";
    profile.SetRegistryKey("RUVO");
    profile.WriteProfileString("skin", "style", "NORMAL");
    CXmlReader reader;
    ASSERT_TRUE(reader.LoadFile(program_.path() + "skin\\default\\config.xml"));
    ReadBarSkin(reader, program_.path() + "skin\\default\\", false, skin_);
  }
  void TearDown() override {
    if (p_.process) {
      wintest::CloseMainWindowAndWait(p_, 10000);
      CloseHandle(p_.process);
    }
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");  // no silent mode or test paths left behind
  }
  HWND StartBar() {
    p_ = wintest::Start(program_.exe(), "");
    HWND bar = wintest::WaitForWindow(p_.pid, L"#32770", "Zunpa", 30000);
    wintest::WaitFor([&] { return bar && IsWindowVisible(bar); }, 10000);
    return bar;
  }

  wintest::ProgramFolder program_{true};
  BarSkin skin_;
  wintest::Process p_;
};

TEST_F(BarTest, AppearsAtItsPlaceAndAnswersTheMouse) {
  SetRunValue(true);
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RECT r = wintest::WindowRect(bar);
  EXPECT_EQ(r.left, sw - skin_.width - 225);  // Wine has no taskbar: the work area is the screen
  EXPECT_EQ(r.top, sh - skin_.height - 30);
  EXPECT_EQ(r.right - r.left, skin_.width);
  EXPECT_EQ(r.bottom - r.top, skin_.height);

  // Transparent corner shows the desktop; the middle shows the bar.
  wintest::MoveMouseTo(r.left - 150, r.top - 150);
  COLORREF desktop = wintest::ScreenPixel(r.left - 20, r.top + 1);
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::ScreenPixel(r.left + skin_.width / 2, r.top + 30) != desktop; }, 5000));
  EXPECT_EQ(wintest::ScreenPixel(r.left + 1, r.top + 1), desktop);
  wintest::CapturePng(nullptr, program_.path() + "normal.png");

  // Each button shows its pointed-at piece and its tooltip.
  struct Button { const SrcDst* piece; const char* tip; };
  const Button buttons[] = {{&skin_.yu, "图聊"}, {&skin_.li, "图礼"}, {&skin_.ling, "铃歌"},
                            {&skin_.recommand, "点击拷贝地址，发送给好友"}, {&skin_.exskin, "换肤"},
                            {&skin_.menu, "主菜单"}, {&skin_.tray, "最小化"}};
  for (const Button& b : buttons) {
    std::vector<COLORREF> base = Look(bar, b.piece->dst);
    POINT c = Centre(b.piece->dst);
    EXPECT_TRUE(wintest::PointAtUntil(bar, c.x, c.y, [&] { return Look(bar, b.piece->dst) != base; }, 3000))
        << b.tip;
    HWND tooltip = wintest::WaitForVisibleClass(p_.pid, L"tooltips_class32", 3000);
    ASSERT_TRUE(tooltip) << b.tip;
    EXPECT_TRUE(wintest::WaitFor([&] { return wintest::TooltipText(tooltip, bar) == b.tip; }, 3000)) << b.tip;
    wintest::PointAt(bar, 2, 2);  // leave it for the transparent margin: the look returns
    EXPECT_TRUE(wintest::WaitFor([&] { return Look(bar, b.piece->dst) == base; }, 3000)) << b.tip;
  }

  // 图聊: pressed look that stays, and back on the second click.
  std::vector<COLORREF> base = Look(bar, skin_.yu.dst);
  POINT chat = Centre(skin_.yu.dst);
  wintest::ClickAt(bar, chat.x, chat.y);
  wintest::PointAt(bar, 2, 2);
  Sleep(300);
  EXPECT_NE(Look(bar, skin_.yu.dst), base);
  // The picture chat channel opened above the bar (its panel holds the input box 1006).
  auto channelOpen = [&] { return wintest::VisibleWindowWithItem(p_.pid, 1006) != nullptr; };
  EXPECT_TRUE(wintest::WaitFor(channelOpen, 3000));
  wintest::ClickAt(bar, chat.x, chat.y);
  // The pointer leaves once the channel is gone: while it shows, the channel's
  // frame covers the bar's corner and takes the pointer's moves there.
  EXPECT_TRUE(wintest::WaitFor([&] { return !channelOpen(); }, 3000));
  wintest::PointAt(bar, 2, 2);
  EXPECT_TRUE(wintest::WaitFor([&] { return Look(bar, skin_.yu.dst) == base; }, 3000));

  // Enter and Escape do not close the bar.
  ASSERT_TRUE(wintest::BringToForeground(bar)) << wintest::ForegroundReport();
  for (WORD key : {VK_RETURN, VK_ESCAPE}) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = key;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
  }
  Sleep(300);
  EXPECT_TRUE(IsWindowVisible(bar));

  // The main menu opens above the bar, right-aligned with its button; 开机自启动 checked as the Run value is.
  POINT menuButton = Centre(skin_.menu.dst);
  wintest::ClickAt(bar, menuButton.x, menuButton.y);
  HWND menu = wintest::WaitForVisibleClass(p_.pid, L"#32768", 3000);
  ASSERT_TRUE(menu);
  RECT m = wintest::WindowRect(menu);
  EXPECT_EQ(m.left, r.left + skin_.menu.dst.right - 100);  // item width 100 (the frame adds its border)
  EXPECT_LE(m.bottom, r.top + skin_.offy + 2);
  int item = GetSystemMetrics(SM_CYMENU);
  // "设置" is the third row (after an item and a separator): pointing at it opens its sub-menu.
  RECT inner;
  GetClientRect(menu, &inner);
  int border = ((m.bottom - m.top) - inner.bottom) / 2;
  wintest::MoveMouseTo(m.left + 40, m.top + border + item + item / 2 + item / 2);
  HWND sub = wintest::WaitForVisibleClass(p_.pid, L"#32768", 3000, menu);
  ASSERT_TRUE(sub);
  Sleep(300);
  wintest::CapturePng(nullptr, program_.path() + "menu.png");
  EXPECT_GT(DarkPixelsLeftOfText(sub), 16);  // the checked square (side = item height / 3)
  EXPECT_EQ(DarkPixelsLeftOfText(menu), 0);

  // Choosing it deletes the Run value and says so.
  RECT s = wintest::WindowRect(sub);
  wintest::MoveMouseTo(s.left + 40, s.top + border + item + item / 2);
  wintest::ClickAt(sub, 40, item + item / 2);
  HWND box = wintest::WaitForMessageBox("Zunpa", 5000, bar);
  ASSERT_TRUE(box);
  EXPECT_NE(wintest::MessageBoxText(box).find("删除启动项成功"), std::string::npos);
  EXPECT_TRUE(wintest::PressMessageBoxButton(box, IDOK));
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindow(box); }, 3000));
  EXPECT_TRUE(wintest::WaitFor([] { return !RunValuePresent(); }, 3000));

  // Dragging the handle moves the bar.
  POINT head = Centre(skin_.head);
  wintest::PressAt(bar, head.x, head.y);
  POINT start = {r.left + head.x, r.top + head.y};
  for (int i = 1; i <= 5; ++i) wintest::MoveMouseTo(start.x - 20 * i, start.y - 10 * i);
  wintest::MoveMouseTo(start.x - 100, start.y - 50);
  INPUT up = {};
  up.type = INPUT_MOUSE;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &up, sizeof up);
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::WindowRect(bar).left == r.left - 100; }, 3000));
  EXPECT_EQ(wintest::WindowRect(bar).top, r.top - 50);

  // The tray button hides the bar and puts its icon into the tray (Wine's own
  // tray window); a double click on the icon brings the bar back and removes it.
  r = wintest::WindowRect(bar);
  POINT tray = Centre(skin_.tray.dst);
  wintest::ClickAt(bar, tray.x, tray.y);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(bar); }, 3000));
  HWND systray = nullptr;
  EXPECT_TRUE(wintest::WaitFor([&] {
    systray = FindWindowW(nullptr, L"Wine System Tray");
    return systray && IsWindowVisible(systray);
  }, 3000));
  if (systray) {
    wintest::ClickAt(systray, 10, 10);
    wintest::ClickAt(systray, 10, 10);
    EXPECT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(bar); }, 3000));
    EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(systray); }, 3000));
  }

  // A second start brings a bar in the tray back.
  wintest::ClickAt(bar, tray.x, tray.y);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(bar); }, 3000));
  wintest::Process second = wintest::Start(program_.exe(), "");
  EXPECT_EQ(wintest::WaitExit(second, 30000), 0);
  CloseHandle(second.process);
  EXPECT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(bar); }, 3000));
  EXPECT_EQ(wintest::WindowRect(bar).left, r.left);

  // 退出 of the main menu ends the program.
  wintest::ClickAt(bar, menuButton.x, menuButton.y);
  menu = wintest::WaitForVisibleClass(p_.pid, L"#32768", 3000);
  ASSERT_TRUE(menu);
  m = wintest::WindowRect(menu);
  wintest::MoveMouseTo(m.left + 40, m.bottom - border - item / 2 - 1);
  wintest::ClickAt(menu, 40, (m.bottom - m.top) - 2 * border - item / 2 - 1);
  EXPECT_EQ(wintest::WaitExit(p_, 10000), 0);
  CloseHandle(p_.process);
  p_ = {};
}

// Open 图聊, close it with its button, click the desktop, click 图聊 again:
// it opens every time. Clicked by xdotool, as a user's mouse jumps: under Wine
// the pointer's leave from the desktop click arrived after the pointer was
// back on the button and dropped the bar's pointed-at button, and clicks there
// did nothing until the pointer moved; a click now acts on the button it lands on.
TEST_F(BarTest, ChatOpensAgainAfterItWasClosedAndTheDesktopClicked) {
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  POINT chat = Centre(skin_.yu.dst);
  ClientToScreen(bar, &chat);
  auto channelOpen = [&] { return wintest::VisibleWindowWithItem(p_.pid, 1006) != nullptr; };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(wintest::XClickAt(chat.x, chat.y)) << "xdotool";
    ASSERT_TRUE(wintest::WaitFor(channelOpen, 3000));
    Sleep(1000);  // a user's pace: the channel has taken the activation meanwhile
    wintest::XClickAt(chat.x, chat.y);
    ASSERT_TRUE(wintest::WaitFor([&] { return !channelOpen(); }, 3000));
    wintest::XClickAt(100, 100);  // the desktop, far from the program's windows
  }
}

TEST_F(BarTest, OwnerDrawnStyleAndPeachSkin) {
  CWinApp profile;
  profile.m_strProfileName = "zunpa";
  profile.SetRegistryKey("RUVO");
  profile.WriteProfileString("skin", "style", "OWNDRAW");
  profile.WriteProfileString("skin", "path", (program_.path() + "skin\\peach\\").c_str());
  CXmlReader reader;
  ASSERT_TRUE(reader.LoadFile(program_.path() + "skin\\peach\\config.xml"));
  BarSkin peach;
  ReadBarSkin(reader, program_.path() + "skin\\peach\\", true, peach);
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  RECT r = wintest::WindowRect(bar);
  EXPECT_EQ(r.right - r.left, peach.width);
  EXPECT_EQ(r.bottom - r.top, peach.height);
  // The user picture's lower part: the hand only when coming from the picture.
  POINT face = Centre(peach.face);
  wintest::PointAt(bar, face.x, face.y);
  HWND tooltip = wintest::WaitForVisibleClass(p_.pid, L"tooltips_class32", 3000);
  POINT exface = Centre(peach.exfaceRect);
  wintest::PointAt(bar, exface.x, exface.y);
  if (!tooltip) tooltip = wintest::WaitForVisibleClass(p_.pid, L"tooltips_class32", 3000);
  ASSERT_TRUE(tooltip);
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::TooltipText(tooltip, bar) == "替换头像"; }, 3000));
}

// The windows the bar opens are made hidden just after the bar appears; none
// of them takes the activation (the user may have turned to another program
// by then, which would lose it).
TEST_F(BarTest, HiddenWindowsMadeAfterTheBarTakeNoActivation) {
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  Sleep(1500);  // the hidden windows are made meanwhile
  GUITHREADINFO thread = {};
  thread.cbSize = sizeof thread;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(bar, nullptr), &thread));
  EXPECT_EQ(thread.hwndActive, bar) << wintest::DescribeWindow(thread.hwndActive);
}

TEST_F(BarTest, SilentStartStaysInTheTray) {
  CWinApp profile;
  profile.m_strProfileName = "zunpa";
  profile.SetRegistryKey("RUVO");
  profile.WriteProfileString("config", "silent", "TRUE");
  std::string exe = ZUNPA_EXE;
  std::string bin = exe.substr(0, exe.find_last_of("\\/") + 1) + "bin\\";
  for (auto [section, folder] : {std::pair{"bin\\tuliao", "GT\\"}, std::pair{"bin\\tuli", "GP\\"}}) {
    profile.WriteProfileString(section, "tag", (bin + folder + "tag.bin").c_str());
    profile.WriteProfileString(section, "tem", (bin + folder + "tem.bin").c_str());
  }
  // The user's window in front stays there while the program makes its hidden windows.
  HWND front = CreateWindowExW(0, L"STATIC", L"front", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(front);
  ASSERT_TRUE(wintest::BringToForeground(front)) << wintest::ForegroundReport();
  p_ = wintest::Start(program_.exe(), "");
  HWND bar = wintest::WaitForWindow(p_.pid, L"#32770", "Zunpa", 30000);
  ASSERT_TRUE(bar);
  Sleep(1000);
  EXPECT_EQ(GetForegroundWindow(), front) << wintest::ForegroundReport();
  DestroyWindow(front);
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_TRUE(GetWindowLongW(bar, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);  // no taskbar button
  EXPECT_FALSE(GetWindowLongW(bar, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  HWND systray = FindWindowW(nullptr, L"Wine System Tray");
  EXPECT_TRUE(systray && IsWindowVisible(systray));
  // Restoring keeps the icon in silent mode.
  SendMessageW(bar, WM_USER + 1, 128, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(bar); }, 3000));
  Sleep(300);
  EXPECT_TRUE(systray && IsWindowVisible(systray));
}

}  // namespace
