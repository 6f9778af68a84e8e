// The windows the bar opens, as a user meets them in the real program under
// Wine: the ring-song window, the skin selection, the user picture, the
// referral button and the About box. Real mouse input; state, pixels and
// screenshots read back.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "app/globals.h"
#include "mainwnd/bar_layout.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "mainwnd/ring_layout.h"
#include "skin/exskin_layout.h"
#include "skin/picture_info.h"
#include "support/ui_support.h"
#include "win/afx.h"
#include "zunpa_settings.h"

namespace {

POINT Centre(const SkinRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
bool SameRect(const RECT& a, const SkinRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A visible top-level window owned by `owner`.
struct OwnedSearch {
  HWND owner, found;
};
BOOL CALLBACK FindOwned(HWND w, LPARAM l) {
  auto* s = reinterpret_cast<OwnedSearch*>(l);
  if (GetWindow(w, GW_OWNER) != s->owner || !IsWindowVisible(w)) return TRUE;
  s->found = w;
  return FALSE;
}
HWND OwnedWindow(HWND owner) {
  OwnedSearch search = {owner, nullptr};
  EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string Profile(const char* section, const char* entry) {
  CWinApp profile;
  profile.m_strProfileName = "zunpa";
  profile.SetRegistryKey("RUVO");
  return profile.GetProfileString(section, entry);
}

void SetProfile(const char* section, const char* entry, const std::string& value) {
  CWinApp profile;
  profile.m_strProfileName = "zunpa";
  profile.SetRegistryKey("RUVO");
  profile.WriteProfileString(section, entry, value.c_str());
}

// A solid picture of one colour in a format GDI+ writes ("image/png").
bool WritePicture(const std::string& path, const wchar_t* mime, Gdiplus::Color colour, int w, int h) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<BYTE> buffer(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, encoders);
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(encoders[i].MimeType, mime) != 0) continue;
    Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&picture);
    Gdiplus::SolidBrush brush(colour);
    g.FillRectangle(&brush, 0, 0, w, h);
    return picture.Save(Wide(path).c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
  }
  return false;
}

// A solid GIF of one colour, written by hand: Wine's GDI+ GIF encoder writes
// an empty file. The image data repeats clear code, pixel, pixel, so that the
// code table never grows past 3-bit codes.
std::string SolidGif(int w, int h, BYTE r, BYTE g, BYTE b) {
  auto u16 = [](std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
  };
  std::string gif = "GIF89a";
  u16(gif, w);
  u16(gif, h);
  gif += {'\x80', 0, 0};  // a global table of two colours
  gif += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), 0, 0, 0};
  gif += ',';
  u16(gif, 0);
  u16(gif, 0);
  u16(gif, w);
  u16(gif, h);
  gif += {0, 2};  // no local table; minimum code size 2 (clear 4, end 5)
  std::string data;
  unsigned bits = 0, count = 0;
  auto code = [&](unsigned c) {
    bits |= c << count;
    count += 3;
    while (count >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  for (int i = 0; i < w * h; i += 2) {
    code(4);
    code(0);
    if (i + 1 < w * h) code(0);
  }
  code(5);
  if (count) data += static_cast<char>(bits & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    gif += static_cast<char>(n);
    gif += data.substr(at, n);
  }
  gif += {0, ';'};
  return gif;
}

class WindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    UseSkin("default", false);
  }
  void TearDown() override {
    Stop();
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
    Gdiplus::GdiplusShutdown(token_);
  }
  void UseSkin(const char* name, bool ownDraw) {
    SetProfile("skin", "path", program_.path() + "skin\\" + name + "\\");
    SetProfile("skin", "style", ownDraw ? "OWNDRAW" : "NORMAL");
  }
  HWND StartBar() {
    p_ = wintest::Start(program_.exe(), "");
    HWND bar = wintest::WaitForWindow(p_.pid, L"#32770", "Zunpa", 30000);
    wintest::WaitFor([&] { return bar && IsWindowVisible(bar); }, 10000);
    return bar;
  }
  void Stop() {
    if (!p_.process) return;
    wintest::CloseMainWindowAndWait(p_, 10000);
    CloseHandle(p_.process);
    p_ = {};
  }
  // The active layout file of a skin folder.
  bool Load(CXmlReader& reader, const char* skin) {
    return reader.LoadFile(program_.path() + "skin\\" + skin + "\\config.xml");
  }
  BarSkin Bar(const char* skin, bool ownDraw) {
    CXmlReader reader;
    EXPECT_TRUE(Load(reader, skin));
    BarSkin bar;
    ReadBarSkin(reader, program_.path() + "skin\\" + skin + "\\", ownDraw, bar);
    return bar;
  }
  // The style list of the skin selection as the dialog builds it for the skin `active`.
  SkinList Skins(const ExskinSkin& skin, bool ownDraw) {
    SkinList list;
    std::string root = program_.path() + "skin\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(root + "*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return list;
    do {
      std::string name = Narrow(found.cFileName);
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name[0] == '.') continue;
      BarSkin bar;
      CXmlReader reader;
      if (!reader.LoadFile(root + name + "\\config.xml")) continue;
      ReadBarSkin(reader, root + name + "\\", ownDraw, bar);
      PictureInfo info = ReadPictureFile(bar.bg);
      if (IsPicture(info.format)) AddSkinEntry(list, skin, root + name + "\\", info.width, info.height);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return list;
  }

  // Opens the skin selection from the bar and confirms `skin` in the style.
  void SwitchSkin(HWND bar, const char* from, const char* to, bool ownDraw) {
    CXmlReader reader;
    ASSERT_TRUE(Load(reader, from));
    ExskinSkin exskin;
    ASSERT_TRUE(ReadExskinSkin(reader, program_.path() + "skin\\" + from + "\\", exskin));
    ExskinPanelSkin panel;
    ReadExskinPanelSkin(reader, "", panel);
    BarSkin current = Bar(from, Profile("skin", "style") == "OWNDRAW");
    POINT button = Centre(current.exskin.dst);
    wintest::ClickAt(bar, button.x, button.y);
    HWND frame = wintest::WaitForWindow(p_.pid, L"#32770", "换肤", 5000);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(frame); }, 5000));
    Sleep(300);
    bool shownOwnDraw = Profile("skin", "style") == "OWNDRAW";
    if (shownOwnDraw != ownDraw) {
      POINT tab = Centre(ownDraw ? exskin.OwnDrawTab() : exskin.tabnormal);
      wintest::ClickAt(frame, tab.x, tab.y);
      Sleep(200);
    }
    SkinList list = Skins(exskin, ownDraw);
    auto entry = std::find_if(list.entries.begin(), list.entries.end(), [&](const SkinListEntry& e) {
      return e.folder == program_.path() + "skin\\" + to + "\\";
    });
    ASSERT_NE(entry, list.entries.end()) << to;
    ASSERT_LE(entry->row.bottom, exskin.client.bottom) << "the row is visible without scrolling";
    POINT row = {(exskin.client.left + exskin.start) / 2 + 2, (entry->row.top + entry->row.bottom) / 2};
    wintest::ClickAt(frame, row.x, row.y);
    Sleep(100);
    POINT ok = Centre(panel.bnqd.dst);
    wintest::ClickAt(frame, ok.x, ok.y);  // the panel lies exactly over the frame
    ASSERT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(frame); }, 5000));
    BarSkin target = Bar(to, ownDraw);
    ASSERT_TRUE(wintest::WaitFor([&] {
      RECT r = wintest::WindowRect(bar);
      return r.right - r.left == target.width && r.bottom - r.top == target.height;
    }, 5000)) << to << program_.Log();
    EXPECT_EQ(Profile("skin", "path"), program_.path() + "skin\\" + to + "\\");
    EXPECT_EQ(Profile("skin", "style"), ownDraw ? "OWNDRAW" : "NORMAL");
  }

  wintest::ProgramFolder program_{true};
  wintest::Process p_;
  ULONG_PTR token_ = 0;
};

// The stand-in default browser for http addresses (HKEY_CLASSES_ROOT\http), put back afterwards.
class FakeBrowser {
 public:
  explicit FakeBrowser(const std::string& log) {
    DWORD size = sizeof old_;
    had_ = SHGetValueW(HKEY_CLASSES_ROOT, kKey, nullptr, nullptr, old_, &size) == ERROR_SUCCESS;
    std::wstring command = L"\"" + Wide(ZUNPA_FAKE_BROWSER) + L"\" \"%1\"";
    SHSetValueW(HKEY_CLASSES_ROOT, kKey, nullptr, REG_SZ, command.c_str(),
                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    SetEnvironmentVariableW(L"ZUNPA_FAKE_BROWSER_LOG", Wide(log).c_str());
  }
  ~FakeBrowser() {
    if (had_)
      SHSetValueW(HKEY_CLASSES_ROOT, kKey, nullptr, REG_SZ, old_, static_cast<DWORD>((wcslen(old_) + 1) * sizeof(wchar_t)));
    SetEnvironmentVariableW(L"ZUNPA_FAKE_BROWSER_LOG", nullptr);
  }

 private:
  static constexpr const wchar_t* kKey = L"http\\shell\\open\\command";
  wchar_t old_[1024] = {};
  bool had_ = false;
};

TEST_F(WindowsTest, RingSongWindowCentredFullscreenRestoreAndTheSiteInTheDefaultBrowser) {
  std::string opened = program_.path() + "browser.txt";
  FakeBrowser browser(opened);
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  CXmlReader reader;
  ASSERT_TRUE(Load(reader, "default"));
  RingSkin ring;
  ASSERT_TRUE(ReadRingSkin(reader, "", ring));
  BarSkin skin = Bar("default", false);
  SkinRect work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};  // Wine has no taskbar
  int x, y;
  RingCentre(work, ring.width, ring.height, x, y);
  SkinRect centred{x, y, x + ring.width, y + ring.height};

  POINT button = Centre(skin.ling.dst);
  wintest::ClickAt(bar, button.x, button.y);
  HWND frame = wintest::WaitForWindow(p_.pid, L"#32770", "铃歌", 5000);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(frame); }, 5000));
  EXPECT_TRUE(SameRect(wintest::WindowRect(frame), centred));
  HWND panel = nullptr;
  ASSERT_TRUE(wintest::WaitFor([&] { return (panel = OwnedWindow(frame)) != nullptr; }, 5000));
  const SkinRect& c = ring.dst[kCenter];
  EXPECT_TRUE(SameRect(wintest::WindowRect(panel), OffsetRect(c, x, y)));
  Sleep(500);
  wintest::CapturePng(nullptr, program_.path() + "ring.png");

  // No browser engine here: the panel's button opens the site in the default browser.
  HWND open = GetDlgItem(panel, 1024);
  ASSERT_TRUE(open);
  RECT b;
  GetClientRect(open, &b);
  wintest::ClickAt(open, b.right / 2, b.bottom / 2);
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::ReadFile(opened) == std::string(ZUNPA_URL_RINGSONG) + "\n"; }, 10000))
      << wintest::ReadFile(opened);

  // Fullscreen fills the work area, the panel lies below the top bar; restore returns.
  RingFullscreen full = RingFullscreenPlaces(ring, work);
  POINT toFull = Centre(ring.fullsreen.dst);
  // Under Wine the first click on the frame after the browser's process came
  // and went is at times lost while the foreground settles back on the panel
  // (the frame is under the point and enabled): a lost click is given again once.
  auto isFull = [&] { return SameRect(wintest::WindowRect(frame), work); };
  wintest::ClickAt(frame, toFull.x, toFull.y);
  if (!wintest::WaitFor(isFull, 2000)) wintest::ClickAt(frame, toFull.x, toFull.y);
  EXPECT_TRUE(wintest::WaitFor(isFull, 5000));
  EXPECT_TRUE(SameRect(wintest::WindowRect(panel), full.panel));
  Sleep(300);
  wintest::CapturePng(nullptr, program_.path() + "ring-full.png");
  POINT restore = Centre(full.reduce);
  wintest::ClickAt(frame, restore.x, restore.y);
  EXPECT_TRUE(wintest::WaitFor([&] { return SameRect(wintest::WindowRect(frame), centred); }, 5000));
  EXPECT_TRUE(SameRect(wintest::WindowRect(panel), OffsetRect(c, x, y)));

  // A double click on the title switches to fullscreen and back.
  POINT title = Centre(ring.titleDst);
  for (SkinRect expected : {work, centred}) {
    wintest::ClickAt(frame, title.x, title.y);
    wintest::ClickAt(frame, title.x, title.y);
    EXPECT_TRUE(wintest::WaitFor([&] { return SameRect(wintest::WindowRect(frame), expected); }, 5000));
  }

  // Dragging the border moves the window alone.
  RECT before = wintest::WindowRect(frame);
  wintest::PressAt(frame, title.x + 150, title.y);
  for (int i = 1; i <= 5; ++i) wintest::MoveMouseTo(before.left + title.x + 150 - 10 * i, before.top + title.y + 8 * i);
  INPUT up = {};
  up.type = INPUT_MOUSE;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &up, sizeof up);
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::WindowRect(frame).left == before.left - 50; }, 3000));
  EXPECT_EQ(wintest::WindowRect(frame).top, before.top + 40);
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::WindowRect(panel).left == before.left - 50 + c.left; }, 3000));

  // Close hides both windows; the next showing starts centred.
  POINT close = Centre(ring.close.dst);
  wintest::ClickAt(frame, close.x, close.y);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(frame) && !IsWindowVisible(panel); }, 5000));
  wintest::ClickAt(bar, button.x, button.y);
  EXPECT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(frame); }, 5000));
  EXPECT_TRUE(SameRect(wintest::WindowRect(frame), centred));
}

TEST_F(WindowsTest, SkinSwitchFromTheDialogReskinsTheBarAndTheRingSongWindow) {
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  SwitchSkin(bar, "default", "peach", false);
  POINT middle = {wintest::WindowRect(bar).left + 200, wintest::WindowRect(bar).top + 56};
  COLORREF pink = 0;
  EXPECT_TRUE(wintest::WaitFor([&] {
    pink = wintest::ScreenPixel(middle.x, middle.y);
    return GetRValue(pink) > GetBValue(pink) + 20;
  }, 5000)) << std::hex << pink;

  // The ring-song window takes the new skin's size.
  CXmlReader reader;
  ASSERT_TRUE(Load(reader, "peach"));
  RingSkin ring;
  ASSERT_TRUE(ReadRingSkin(reader, "", ring));
  POINT ling = Centre(Bar("peach", false).ling.dst);
  wintest::ClickAt(bar, ling.x, ling.y);
  HWND frame = wintest::WaitForWindow(p_.pid, L"#32770", "铃歌", 5000);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(wintest::WaitFor([&] {
    RECT r = wintest::WindowRect(frame);
    return IsWindowVisible(frame) && r.right - r.left == ring.width && r.bottom - r.top == ring.height;
  }, 5000));
  // A click on the bar's head makes it active first: with no window manager,
  // Wine drops a click that activates the bar while the ring-song window is active.
  POINT head = Centre(Bar("peach", false).head);
  wintest::ClickAt(bar, head.x, head.y);
  Sleep(300);
  wintest::ClickAt(bar, ling.x, ling.y);  // closed again by its bar button
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(frame); }, 5000));

  // Back and forth once more, then the other tab: the owner-drawn style of peach.
  SwitchSkin(bar, "peach", "default", false);
  SwitchSkin(bar, "default", "peach", false);
  SwitchSkin(bar, "peach", "peach", true);
  Sleep(500);
  wintest::CapturePng(nullptr, program_.path() + "peach-owndraw.png");
}

// Pointing at a skin's row highlights it; moving on to the background (no
// row, arrow or button) takes the highlight away.
TEST_F(WindowsTest, SkinRowHighlightGoesWhenThePointerLeavesForTheBackground) {
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  CXmlReader reader;
  ASSERT_TRUE(Load(reader, "default"));
  ExskinSkin exskin;
  ASSERT_TRUE(ReadExskinSkin(reader, program_.path() + "skin\\default\\", exskin));
  POINT button = Centre(Bar("default", Profile("skin", "style") == "OWNDRAW").exskin.dst);
  wintest::ClickAt(bar, button.x, button.y);
  HWND frame = wintest::WaitForWindow(p_.pid, L"#32770", "换肤", 5000);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(frame); }, 5000));
  Sleep(500);
  SkinList list = Skins(exskin, Profile("skin", "style") == "OWNDRAW");
  ASSERT_GE(list.entries.size(), 2u);
  // A row that is not the selected one (the selected row has its own look).
  auto entry = std::find_if(list.entries.begin(), list.entries.end(), [](const SkinListEntry& e) { return !e.selected; });
  ASSERT_NE(entry, list.entries.end());
  const POINT row = {(exskin.client.left + exskin.start) / 2 + 2, (entry->row.top + entry->row.bottom) / 2};
  const RECT r = wintest::WindowRect(frame);
  // The row's pixels along its middle line.
  auto pixels = [&] {
    std::string line;
    for (int x = entry->row.left + 3; x < entry->row.right - 3; x += 7) {
      COLORREF c = wintest::ScreenPixel(r.left + x, r.top + row.y);
      line += std::to_string(c) + ",";
    }
    return line;
  };
  const std::string rest = pixels();
  wintest::PointAt(frame, row.x, row.y);
  ASSERT_TRUE(wintest::WaitFor([&] { return pixels() != rest; }, 3000)) << "no highlight";
  // The background: inside the frame, left of the list, below the title.
  const POINT background = {2, exskin.client.top + 4};
  wintest::PointAt(frame, background.x, background.y);
  EXPECT_TRUE(wintest::WaitFor([&] { return pixels() == rest; }, 3000)) << "the highlight stays";
}

TEST_F(WindowsTest, UserPictureReplacedByPngAndGifSurvivesARestart) {
  UseSkin("default", true);
  std::string png = program_.path() + "red.png", gif = program_.path() + "green.GIF", text = program_.path() + "face.txt";
  ASSERT_TRUE(WritePicture(png, L"image/png", Gdiplus::Color(255, 220, 20, 20), 48, 48));
  wintest::WriteFile(gif, SolidGif(48, 48, 0, 160, 0));
  wintest::WriteFile(text, "not a picture");
  const std::string broken = program_.path() + "broken.png";
  wintest::WriteFile(broken, "\x89PNG but not a picture after all");
  BarSkin skin = Bar("default", true);
  PictureInfo exface = ReadPictureFile(skin.exface);
  std::vector<HotArea> areas = BarHotAreas(skin, exface.width, exface.height);
  auto area = std::find_if(areas.begin(), areas.end(), [](const HotArea& a) { return a.id == kAreaExFace; });
  ASSERT_NE(area, areas.end());
  POINT face = Centre(skin.face), change = Centre(area->rect);
  auto faceColour = [&](HWND bar) {
    RECT r = wintest::WindowRect(bar);
    return wintest::ScreenPixel(r.left + face.x, r.top + face.y - 4);
  };

  // Chooses a file in the open-file dialog that the user picture's button opens.
  auto choose = [&](HWND bar, const std::string& path) {
    wintest::PointAt(bar, face.x, face.y);
    Sleep(200);
    wintest::ClickAt(bar, change.x, change.y);
    HWND dialog = wintest::WaitForVisibleClass(p_.pid, L"#32770", 10000, bar);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(wintest::WaitFor([&] { return GetDlgItem(dialog, 0x47c) || GetDlgItem(dialog, 0x480); }, 5000));
    HWND name = GetDlgItem(dialog, 0x47c) ? GetDlgItem(dialog, 0x47c) : GetDlgItem(dialog, 0x480);
    SetWindowTextW(name, Wide(path).c_str());
    EXPECT_TRUE(wintest::PressMessageBoxButton(dialog, IDOK));
  };

  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  std::string kept = program_.path() + "image\\faceUpload.png";
  auto red = [](COLORREF c) { return GetRValue(c) > GetGValue(c) + 100 && GetRValue(c) > GetBValue(c) + 100; };
  auto green = [](COLORREF c) { return GetGValue(c) > GetRValue(c) + 80 && GetGValue(c) > GetBValue(c) + 80; };
  struct Case {
    const std::string& file;
    bool (*looks)(COLORREF);
  } cases[] = {{png, red}, {gif, green}};
  for (const Case& c : cases) {
    choose(bar, c.file);
    EXPECT_TRUE(wintest::WaitFor([&] { return c.looks(faceColour(bar)); }, 15000)) << std::hex << faceColour(bar);
    EXPECT_EQ(wintest::ReadFile(kept), wintest::ReadFile(c.file));
    EXPECT_EQ(Profile("image", "userface"), kept);
  }
  wintest::CapturePng(nullptr, program_.path() + "face.png");

  // A file that is no picture type is refused; the picture stays.
  choose(bar, text);
  HWND box = wintest::WaitForMessageBox("Zunpa", 30000, bar);
  ASSERT_TRUE(box);
  EXPECT_EQ(wintest::MessageBoxText(box), "不支持的格式！");
  wintest::PressMessageBoxButton(box, IDOK);
  EXPECT_EQ(wintest::ReadFile(kept), wintest::ReadFile(gif));
  ASSERT_TRUE(wintest::WaitFor([&] { return !IsWindow(box); }, 5000));

  // A picture type that does not decode is refused too; the old picture stays.
  choose(bar, broken);
  box = wintest::WaitForMessageBox("Zunpa", 30000, bar);
  ASSERT_TRUE(box);
  EXPECT_EQ(wintest::MessageBoxText(box), "无法读取该图片，请换一张！");
  wintest::PressMessageBoxButton(box, IDOK);
  EXPECT_EQ(wintest::ReadFile(kept), wintest::ReadFile(gif));
  EXPECT_EQ(Profile("image", "userface"), kept);
  EXPECT_TRUE(wintest::WaitFor([&] { return green(faceColour(bar)); }, 5000)) << std::hex << faceColour(bar);

  // After a restart the bar shows the kept picture.
  Stop();
  bar = StartBar();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(wintest::WaitFor([&] { return green(faceColour(bar)); }, 15000)) << std::hex << faceColour(bar);
}

TEST_F(WindowsTest, ReferralAddressToTheClipboardAndTheAboutBox) {
  HWND bar = StartBar();
  ASSERT_TRUE(bar);
  BarSkin skin = Bar("default", false);
  POINT recommend = Centre(skin.recommand.dst);
  wintest::ClickAt(bar, recommend.x, recommend.y);
  HWND box = wintest::WaitForMessageBox("Zunpa", 30000, bar);
  ASSERT_TRUE(box);
  EXPECT_EQ(wintest::MessageBoxText(box), "地址已经拷贝，分享给好友吧！");
  wintest::PressMessageBoxButton(box, IDOK);
  std::string copied;
  EXPECT_TRUE(wintest::WaitFor([&] {
    if (!OpenClipboard(nullptr)) return false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      copied = static_cast<const char*>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
    return copied == ZUNPA_URL_PRODUCT;
  }, 5000)) << copied;

  // About, from the main menu's command (the menu itself is driven in the bar's tests).
  PostMessageW(bar, WM_COMMAND, 32809, 0);
  HWND about = wintest::WaitForWindow(p_.pid, L"#32770", "关于Zunpa", 5000);
  ASSERT_TRUE(about);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(about); }, 5000));
  RECT r = wintest::WindowRect(about);
  EXPECT_EQ(r.right - r.left, 380);
  EXPECT_EQ(r.bottom - r.top, 220);
  wchar_t version[64] = {};
  GetDlgItemTextW(about, 1041, version, 64);
  EXPECT_EQ(Narrow(version), std::string("Zunpa ") + ZUNPA_VERSION_TEXT);
  // The logo: many colours in its band, none of them the dialog's face colour alone.
  Sleep(500);
  std::vector<COLORREF> colours;
  for (int px = 10; px < 370; px += 12)
    for (int py = 5; py < 62; py += 8) {
      POINT p = {px, py};
      ClientToScreen(about, &p);
      colours.push_back(wintest::ScreenPixel(p.x, p.y));
    }
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  EXPECT_GT(colours.size(), 8u);
  wintest::CapturePng(about, program_.path() + "about.png");
  // A second opening shows the same window; OK hides it.
  PostMessageW(bar, WM_COMMAND, 32809, 0);
  Sleep(300);
  EXPECT_EQ(wintest::WaitForWindow(p_.pid, L"#32770", "关于Zunpa", 1000), about);
  HWND ok = GetDlgItem(about, IDOK);
  RECT o;
  GetClientRect(ok, &o);
  wintest::ClickAt(ok, o.right / 2, o.bottom / 2);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(about); }, 3000));
}

// The bar with its skin selection and ring-song windows inside the test process,
// so that its GDI objects can be counted (Wine's GetGuiResources reports none).
TEST(SkinSwitchGdi, TenSwitchesWithTheWindowsOpenKeepTheGdiObjectCount) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  g_pfnUpdateLayeredWindow =
      reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
  g_pfnSetLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
  CWinApp app;
  app.m_strProfileName = "zunpa";
  app.SetRegistryKey("RUVO");
  std::string exe = ZUNPA_EXE, dist = exe.substr(0, exe.find_last_of("\\/") + 1);
  g_bOwnDraw = false;
  g_bSilent = false;
  g_strImageFolder = dist + "image\\";
  g_strUserFace = dist + "image\\face.png";
  auto use = [&](const char* name) {
    g_strSkinFolder = dist + "skin\\" + name + "\\";
    app.WriteProfileString("skin", "path", g_strSkinFolder.c_str());
    app.WriteProfileString("skin", "style", "NORMAL");
    ASSERT_TRUE(LoadLayoutFile(SkinReader(), g_strSkinFolder));
  };
  use("default");
  {
    // The counter sees objects come and go.
    int start = wintest::GdiObjectCount();
    HBRUSH brushes[10];
    for (HBRUSH& b : brushes) b = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(wintest::GdiObjectCount(), start + 10);
    for (HBRUSH b : brushes) DeleteObject(b);
    EXPECT_EQ(wintest::GdiObjectCount(), start);
  }
  {
    CzunpaDlg bar;
    ASSERT_TRUE(bar.Create());
    bar.ShowWindow(SW_SHOWNOACTIVATE);
    auto settle = [] { wintest::WaitFor([] { return false; }, 100); };
    auto switchTo = [&](const char* name) {
      use(name);
      bar.SendMessage(WM_ZUNPA_RESKIN);
      // Both windows shown and painted in the new skin.
      bar.SendMessage(WM_COMMAND, 32785);  // 换肤
      settle();
      if (HWND skins = wintest::WaitForWindow(GetCurrentProcessId(), L"#32770", "换肤", 1000))
        SendMessageW(skins, WM_CLOSE, 0, 0);
      if (HWND ring = wintest::WaitForWindow(GetCurrentProcessId(), L"#32770", "铃歌", 1000)) {
        ShowWindow(ring, SW_SHOWNOACTIVATE);
        settle();
        SendMessageW(ring, WM_CLOSE, 0, 0);
      }
    };
    // The first rounds make what the windows keep for their lifetime (caches of
    // the system's controls and fonts among them): counted from after those.
    for (int i = 0; i < 5; ++i) {
      switchTo("peach");
      switchTo("default");
    }
    int before = wintest::GdiObjectCount();
    for (int i = 0; i < 5; ++i) {
      switchTo("peach");
      switchTo("default");
    }
    int after = wintest::GdiObjectCount();
    printf("GDI objects of the process: %d before, %d after ten skin switches\n", before, after);
    RecordProperty("gdi_before", before);
    RecordProperty("gdi_after", after);
    EXPECT_GT(before, 0);
    EXPECT_LE(after, before + 2);
    bar.DestroyWindow();
  }
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
