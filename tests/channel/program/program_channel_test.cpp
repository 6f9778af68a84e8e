// zunpa.exe's channel windows as a user meets them: the bar's channel buttons
// open the panel, a sentence typed with real key strokes and Enter goes to the
// stand-in service, and the result page shows the picture on the screen.
// What the program shows is read back from its result pages, the screen, the
// clipboard, the saved files and the stand-in's request log.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "channel/candidate_strip_layout.h"
#include "channel/channel_panel_layout.h"
#include "channel/clipboard_html.h"
#include "channel/dialog_layout.h"
#include "channel/page_reader.h"
#include "channel/win/picture_decode.h"
#include "common/codepage.h"
#include "channel/channel_test_support.h"
#include "mainwnd/bar_layout.h"
#include "taglib/candidate_choice.h"
#include "taglib/tag_index.h"
#include "support/ui_support.h"
#include "win/afx.h"

using channeltest::ClipboardBytes;
using channeltest::DibPixel;
using channeltest::Near;

namespace {

class GdiplusEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};
testing::Environment* const gdiplus = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

std::string DistFolder() {
  std::string exe = ZUNPA_EXE;
  return exe.substr(0, exe.find_last_of("\\/") + 1);
}

std::string PageFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return Narrow(temp) + "zunpa\\";
}

struct PageFile {
  std::string path;
  int number = 0;
  FILETIME written = {};
};

// The result pages of a channel ("YU" or "LI") in the program's temp folder.
std::vector<PageFile> Pages(const char* mark) {
  std::vector<PageFile> pages;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(PageFolder() + "*-" + mark + ".html").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return pages;
  do {
    std::string name = Narrow(found.cFileName);
    pages.push_back({PageFolder() + name, atoi(name.c_str()), found.ftLastWriteTime});
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return pages;
}

void RemovePages() {
  for (const char* mark : {"YU", "LI"})
    for (const PageFile& page : Pages(mark)) DeleteFileW(Wide(page.path).c_str());
}

// The page written last: what the panel shows.
bool NewestPage(const char* mark, PageContent& content, PageFile* file = nullptr) {
  std::vector<PageFile> pages = Pages(mark);
  if (pages.empty()) return false;
  const PageFile* newest = &pages[0];
  for (const PageFile& page : pages)
    if (CompareFileTime(&page.written, &newest->written) > 0) newest = &page;
  if (file) *file = *newest;
  return ReadResultPage(channeltest::ReadFile(newest->path), content);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct ClassSearch {
  const wchar_t* cls;
  HWND found;
};

BOOL CALLBACK MatchClass(HWND child, LPARAM l) {
  auto* s = reinterpret_cast<ClassSearch*>(l);
  wchar_t name[64];
  GetClassNameW(child, name, 64);
  if (wcscmp(name, s->cls) != 0) return TRUE;
  s->found = child;
  return FALSE;
}

HWND FindChildOfClass(HWND parent, const wchar_t* cls) {
  ClassSearch search{cls, nullptr};
  EnumChildWindows(parent, MatchClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string WindowTextOf(HWND window) {
  wchar_t text[256] = {};
  SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
  return Narrow(text);
}

// The picture as the user should see it: flattened on white.
std::unique_ptr<Gdiplus::Bitmap> PictureOnWhite(const std::string& path) {
  std::unique_ptr<Gdiplus::Bitmap> picture = DecodePictureFile(path);
  return picture ? FlattenOnWhite(*picture) : nullptr;
}

COLORREF PixelOf(Gdiplus::Bitmap& bitmap, int x, int y) {
  Gdiplus::Color c;
  bitmap.GetPixel(x, y, &c);
  return RGB(c.GetR(), c.GetG(), c.GetB());
}


struct ChannelCase {
  const char* name;
  const char* mark;       // page and picture files
  const char* sentence;   // GBK
  const char* request;    // in the stand-in's log
  const char* templateId;
};

const ChannelCase kChat = {"chat", "YU", "今天好累", "/TextBlender?t=%E4%BB%8A%E5%A4%A9%E5%A5%BD%E7%B4%AF", "tid=10021"};
const ChannelCase kGift = {"gift", "LI", "生日快乐", "/TextBlenderTuLi?t=%E7%94%9F%E6%97%A5%E5%BF%AB%E4%B9%90",
                       "tid=20001"};

class ChannelProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
    CWinApp profile;
    profile.m_strProfileName = "zunpa";
    profile.SetRegistryKey("RUVO");
    profile.WriteProfileString("skin", "style", "NORMAL");
    std::string bin = DistFolder() + "bin\\";
    for (auto [section, folder] : {std::pair{"bin\\tuliao", "GT\\"}, std::pair{"bin\\tuli", "GP\\"}}) {
      profile.WriteProfileString(section, "tag", (bin + folder + "tag.bin").c_str());
      profile.WriteProfileString(section, "tem", (bin + folder + "tem.bin").c_str());
    }
    CXmlReader reader;
    ASSERT_TRUE(reader.LoadFile(program_.path() + "skin\\default\\config.xml"));
    ReadBarSkin(reader, program_.path() + "skin\\default\\", false, bar_);
    ReadPanelSkin(reader, program_.path() + "skin\\default\\", kChannelChat, panelSkin_);
    ReadChannelFrameSkin(reader, program_.path() + "skin\\default\\", kChannelChat, frameSkin_);
    ReadCopySetSkin(reader, "", kChannelChat, copySkin_);
    ReadCopySetPanelSkin(reader, program_.path() + "skin\\default\\", copyPanelSkin_);
    ReadCopySetSkin(reader, program_.path() + "skin\\default\\", kChannelChat, copyPictures_);
    ReadExtxtSkin(reader, "", extxtSkin_);
    RemovePages();
  }
  void TearDown() override {
    if (p_.process) {
      wintest::CloseMainWindowAndWait(p_, 10000);
      CloseHandle(p_.process);
    }
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
  }

  // Starts the program against the stand-in on `port`; the bar once it shows.
  HWND StartProgram(int port) {
    std::string service = "http://127.0.0.1:" + std::to_string(port) + "/";
    SetEnvironmentVariableW(L"ZUNPA_SERVICE_ADDRESS", Wide(service).c_str());
    p_ = wintest::Start(program_.exe(), "");
    bar_hwnd_ = wintest::WaitForWindow(p_.pid, L"#32770", "Zunpa", 30000);
    wintest::WaitFor([&] { return bar_hwnd_ && IsWindowVisible(bar_hwnd_); }, 10000);
    return bar_hwnd_;
  }

  // Clicks a channel button of the bar; the panel once it is visible.
  HWND OpenChannel(const ChannelCase& channel) {
    ClickChannel(channel);
    return WaitForPanel();
  }

  void ClickChannel(const ChannelCase& channel) {
    const SrcDst& button = &channel == &kGift ? bar_.li : bar_.yu;
    wintest::ClickAt(bar_hwnd_, (button.dst.left + button.dst.right) / 2, (button.dst.top + button.dst.bottom) / 2);
  }

  HWND WaitForPanel() {
    HWND panel = nullptr;
    wintest::WaitFor(
        [&] {
          panel = VisiblePanel();
          return panel && IsWindowVisible(View(panel));
        },
        10000);
    return panel;
  }

  HWND VisiblePanel() const { return wintest::VisibleWindowWithItem(p_.pid, 1006); }

  static HWND View(HWND panel) { return panel ? FindChildOfClass(panel, L"ZunpaPageView") : nullptr; }
  static HWND Input(HWND panel) { return GetDlgItem(panel, 1006); }

  // Clicks into the input box (the prompt goes), types and presses Enter.
  // (A second try when the keys went elsewhere: under Wine the activation
  // can still be on its way to the panel after a click.)
  void Send(HWND panel, const std::string& sentence) {
    const SkinRect& box = panelSkin_.txtbox;
    bool typed = false;
    for (int attempt = 0; attempt < 2 && !typed; ++attempt) {
      wintest::ClickAt(panel, box.left + box.Width() / 2, box.top + box.Height() / 2);
      Sleep(300);
      SendMessageW(Input(panel), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
      wintest::TypeText(sentence);
      typed = wintest::WaitFor([&] { return WindowTextOf(Input(panel)) == sentence; }, 3000);
    }
    ASSERT_TRUE(typed) << "typed: " << WindowTextOf(Input(panel));
    wintest::PressKey(VK_RETURN);
  }

  // Waits until the newest page of the channel shows a picture whose path
  // satisfies `match`; that page.
  PageContent WaitForPage(const ChannelCase& channel, const std::function<bool(const std::string&)>& match,
                          DWORD timeoutMs) {
    PageContent content;
    wintest::WaitFor([&] { return NewestPage(channel.mark, content) && match(content.picture); }, timeoutMs);
    return content;
  }
  PageContent WaitForResult(const ChannelCase& channel, DWORD timeoutMs = 20000) {
    std::string end = std::string("-") + channel.mark + ".png";
    return WaitForPage(channel, [&](const std::string& p) { return EndsWith(p, end); }, timeoutMs);
  }

  // The page view shows the picture centred, scaled down to fit when larger: a
  // grid of its pixels on the screen (a few may fall on a scaled edge).
  void ExpectPictureOnScreen(HWND panel, const std::string& picturePath) {
    std::unique_ptr<Gdiplus::Bitmap> picture = PictureOnWhite(picturePath);
    ASSERT_TRUE(picture) << picturePath;
    HWND view = View(panel);
    RECT r = wintest::WindowRect(view);
    const int vw = r.right - r.left, vh = r.bottom - r.top;
    const int pw = static_cast<int>(picture->GetWidth()), ph = static_cast<int>(picture->GetHeight());
    const double scale = std::min({1.0, double(vw) / pw, double(vh) / ph});
    const int sw = static_cast<int>(std::lround(pw * scale)), sh = static_cast<int>(std::lround(ph * scale));
    const int left = r.left + (vw - sw) / 2, top = r.top + (vh - sh) / 2;
    int compared = 0, matched = 0;
    for (int i = 1; i < 8; ++i)
      for (int j = 1; j < 8; ++j) {
        int sx = r.left + vw * i / 8, sy = r.top + vh * j / 8;
        int px = static_cast<int>((sx - left + 0.5) / scale), py = static_cast<int>((sy - top + 0.5) / scale);
        if (px < 0 || py < 0 || px >= pw || py >= ph) continue;
        ++compared;
        if (Near(wintest::ScreenPixel(sx, sy), PixelOf(*picture, px, py), scale < 1 ? 40 : 12)) ++matched;
      }
    EXPECT_GT(compared, 20);
    EXPECT_GE(matched * 10, compared * 9) << "the page view does not show " << picturePath;
  }

  // The program with the picture gift channel showing a result (its replace-text button enabled).
  HWND GiftResult() {
    if (!StartProgram(ZUNPA_STANDIN_PORT)) return nullptr;
    HWND panel = OpenChannel(kGift);
    if (!panel) return nullptr;
    Send(panel, kGift.sentence);
    WaitForResult(kGift);
    return wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1010)); }, 5000) ? panel : nullptr;
  }
  // Ctrl+E in the page view: the replace-text dialog's panel (input box 1014).
  // (A second try when the keys went elsewhere: after a dialog under Wine the
  // activation can still be on its way to the panel after a click.)
  HWND OpenReplaceText(HWND panel) {
    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 2 && !dialog; ++attempt) {
      wintest::ClickAt(View(panel), 10, 5);
      wintest::PressKey('E', true);
      wintest::WaitFor([&] { return (dialog = wintest::VisibleWindowWithItem(p_.pid, 1014)) != nullptr; }, 5000);
    }
    return dialog;
  }

  std::string StandinLog() const { return channeltest::ReadFile(ZUNPA_STANDIN_LOG); }
  size_t CountRequests(const std::string& path) const {
    std::string log = StandinLog();
    size_t count = 0;
    for (size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) ++count;
    return count;
  }

  // The program against the stand-in with a blended picture in its chat
  // channel, ready for the next command; the panel (null on failure).
  HWND StartWithAResult(PageContent& page) {
    if (!StartProgram(ZUNPA_STANDIN_PORT)) return nullptr;
    HWND panel = OpenChannel(kChat);
    if (!panel) return nullptr;
    Send(panel, "今天好累");
    page = WaitForResult(kChat);
    if (!wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000)) return nullptr;
    return panel;
  }

  // Ctrl+S in the page view; the save dialog once it shows. (A second try
  // when the keys went elsewhere: under Wine the activation can still be on
  // its way to the panel after a click.)
  HWND OpenSaveDialog(HWND panel) {
    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 2 && !dialog; ++attempt) {
      wintest::ClickAt(View(panel), 10, 5);
      wintest::PressKey('S', true);
      dialog = wintest::WaitForVisibleClass(p_.pid, L"#32770", 8000, bar_hwnd_, "另存为");
      if (!dialog) dialog = wintest::WaitForVisibleClass(p_.pid, L"#32770", 2000, bar_hwnd_, "Save As");
    }
    return dialog;
  }

  wintest::ProgramFolder program_{true};
  wintest::Process p_;
  HWND bar_hwnd_ = nullptr;
  BarSkin bar_;
  ChannelPanelSkin panelSkin_;
  ChannelFrameSkin frameSkin_;
  CopySetSkin copySkin_, copyPictures_;  // (the second with the pictures' paths)
  CopySetPanelSkin copyPanelSkin_;
  ExtxtSkin extxtSkin_;
};

TEST_F(ChannelProgramTest, TypedSentenceBecomesTheBlendedPictureInBothChannels) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  for (const ChannelCase* channel : {&kChat, &kGift}) {
    SCOPED_TRACE(channel->name);
    HWND panel = OpenChannel(*channel);
    ASSERT_TRUE(panel);
    const std::string hint = channel == &kGift ? "请输入礼物名称！" : "请输入一句话！";
    EXPECT_EQ(WindowTextOf(Input(panel)), hint);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, 1007))) << "no copy button before the first send";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, 1011))) << "the save button stays hidden";

    Send(panel, channel->sentence);
    PageContent page = WaitForResult(*channel);
    ASSERT_TRUE(EndsWith(page.picture, std::string("-") + channel->mark + ".png")) << page.picture << "\n"
                                                                                  << program_.Log();
    EXPECT_EQ(page.layout, PageLayout::Centred);
    std::string log = StandinLog();
    EXPECT_NE(log.find(channel->request), std::string::npos) << log;
    EXPECT_NE(log.find(channel->templateId), std::string::npos) << log;
    ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, 1007)) && IsWindowEnabled(GetDlgItem(panel, 1007)));
    EXPECT_EQ(WindowTextOf(Input(panel)), "") << "the input box is emptied after a result";
    Sleep(300);
    ExpectPictureOnScreen(panel, page.picture);
    wintest::CapturePng(nullptr, program_.path() + channel->name + ".png");
  }
  EXPECT_NE(StandinLog().find("/RecUsed?t=2"), std::string::npos) << "the usage report, once per run";
}

TEST_F(ChannelProgramTest, PageNumbersWrapAtFive) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  const char* sentences[] = {"在吗", "今天好累", "好开心"};
  for (const char* sentence : sentences) {
    Send(panel, sentence);
    WaitForResult(kChat);
    ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000));
    Sleep(300);  // the send pace
  }
  // Greeting pages of both panels and the first showing, then two pages per
  // sentence: the picture chat pages went past 5 and started again at 1.
  std::set<int> numbers;
  for (const PageFile& page : Pages("YU")) numbers.insert(page.number);
  for (const PageFile& page : Pages("LI")) numbers.insert(page.number);
  EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4, 5}));
  PageFile newest;
  PageContent content;
  ASSERT_TRUE(NewestPage("YU", content, &newest));
  EXPECT_LT(newest.number, 5);
}

TEST_F(ChannelProgramTest, SlowServiceShowsTheWaitingPictureWithATip) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_SLOW_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  Send(panel, "今天好累");
  PageContent waiting =
      WaitForPage(kChat, [](const std::string& p) { return EndsWith(p, "loading.gif"); }, 3000);
  ASSERT_TRUE(EndsWith(waiting.picture, "loading.gif")) << waiting.picture;
  EXPECT_EQ(waiting.layout, PageLayout::Third);
  EXPECT_NE(std::find(PanelTips().begin(), PanelTips().end(), waiting.tip), PanelTips().end()) << waiting.tip;
  EXPECT_FALSE(IsWindowEnabled(Input(panel)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1003)));
  // The tip in #558800 under the picture.
  RECT r = wintest::WindowRect(View(panel));
  bool tipSeen = wintest::WaitFor(
      [&] {
        RECT lower = {r.left, (r.top + r.bottom) / 2, r.right, r.bottom};
        for (COLORREF c : wintest::ScreenPixels(lower))
          if (Near(c, RGB(0x55, 0x88, 0x00), 40)) return true;
        return false;
      },
      3000);
  EXPECT_TRUE(tipSeen);
  wintest::CapturePng(nullptr, program_.path() + "waiting.png");
  PageContent result = WaitForResult(kChat, 15000);
  EXPECT_TRUE(EndsWith(result.picture, "-YU.png")) << result.picture;
}

TEST_F(ChannelProgramTest, FailuresShowTheErrorPicture) {
  struct Case {
    int port;
    bool box;  // the network failure box
  } cases[] = {{ZUNPA_DOWN_PORT, true}, {ZUNPA_STANDIN_HTML_PORT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    RemovePages();
    ASSERT_TRUE(StartProgram(c.port));
    HWND panel = OpenChannel(kChat);
    ASSERT_TRUE(panel);
    Send(panel, "今天好累");
    if (c.box) {
      HWND box = wintest::WaitForMessageBox("Zunpa", 60000, bar_hwnd_);
      ASSERT_TRUE(box);
      EXPECT_EQ(wintest::MessageBoxText(box), "提交失败，\n请检查您的网络连接!");
      wintest::PressMessageBoxButton(box, IDOK);
    }
    PageContent page = WaitForPage(kChat, [](const std::string& p) { return EndsWith(p, "err.png"); }, 20000);
    EXPECT_TRUE(EndsWith(page.picture, "image\\err.png")) << page.picture;
    EXPECT_EQ(page.layout, PageLayout::Centred);
    ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1007))) << "nothing to copy";
    Sleep(300);
    ExpectPictureOnScreen(panel, page.picture);
    wintest::CloseMainWindowAndWait(p_, 10000);
    CloseHandle(p_.process);
    p_ = {};
  }
}

TEST_F(ChannelProgramTest, CopyPutsThePictureOnTheClipboardInThreeFormats) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  // Before any result, Ctrl+C in the page view copies nothing.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  HWND view = View(panel);
  RECT v = wintest::WindowRect(view);
  wintest::ClickAt(view, (v.right - v.left) / 2, 5);
  wintest::PressKey('C', true);
  Sleep(500);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

  Send(panel, "今天好累");
  PageContent page = WaitForResult(kChat);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000));
  wintest::ClickAt(view, (v.right - v.left) / 2, 5);
  wintest::PressKey('C', true);
  ASSERT_TRUE(wintest::ConfirmCopySettings(p_.pid, true));
  const UINT html = RegisterClipboardFormatW(L"HTML Format"), png = RegisterClipboardFormatW(L"PNG");
  ASSERT_TRUE(wintest::WaitFor([&] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));
  EXPECT_TRUE(IsClipboardFormatAvailable(html));
  EXPECT_TRUE(IsClipboardFormatAvailable(png));
  std::string text = ClipboardBytes(html);
  EXPECT_EQ(text.substr(0, text.find('\0')), HtmlClipboardText(page.picture));

  std::string dib = ClipboardBytes(CF_DIB);
  ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
  std::unique_ptr<Gdiplus::Bitmap> picture = PictureOnWhite(page.picture);
  ASSERT_TRUE(picture);
  auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  ASSERT_EQ(header->biWidth, static_cast<LONG>(picture->GetWidth()));
  ASSERT_EQ(header->biHeight, static_cast<LONG>(picture->GetHeight()));
  int mismatches = 0;
  for (int y = 0; y < header->biHeight; y += 7)
    for (int x = 0; x < header->biWidth; x += 7)
      if (!Near(DibPixel(dib, x, y), PixelOf(*picture, x, y))) ++mismatches;
  EXPECT_EQ(mismatches, 0);

  // The picture menu's first command copies as well.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  POINT at = {(v.left + v.right) / 2, (v.top + v.bottom) / 2};
  ScreenToClient(view, &at);
  wintest::PointAt(view, at.x, at.y);
  INPUT right[2] = {};
  right[0].type = right[1].type = INPUT_MOUSE;
  right[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  right[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  SendInput(2, right, sizeof right[0]);
  HWND menu = wintest::WaitForVisibleClass(p_.pid, L"#32768", 5000);
  ASSERT_TRUE(menu);
  wintest::PressKey(VK_DOWN);
  wintest::PressKey(VK_RETURN);
  EXPECT_TRUE(wintest::WaitFor([&] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));
}

TEST_F(ChannelProgramTest, SaveAppendsTheExtensionAndAsksBeforeReplacing) {
  PageContent page;
  HWND panel = StartWithAResult(page);
  ASSERT_TRUE(panel);
  const std::string picture = channeltest::ReadFile(page.picture);
  ASSERT_FALSE(picture.empty());
  wintest::TempFolder target;

  // Ctrl+S in the page view, a name typed into the save dialog, Enter; the
  // replace question answered when it comes.
  auto save = [&](const std::string& name, int answer) -> std::string {
    HWND dialog = OpenSaveDialog(panel);
    if (!dialog) return "no save dialog";
    Sleep(300);
    wintest::TypeText(target.path() + name);
    wintest::PressKey(VK_RETURN);
    std::string question;
    if (answer) {
      HWND box = wintest::WaitForMessageBox("另存为", 20000, dialog);
      if (!box) return "no replace question";
      question = wintest::MessageBoxText(box);
      wintest::PressMessageBoxButton(box, answer);
    }
    wintest::WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000);
    return question;
  };

  struct Case {
    const char* typed;
    const char* saved;
  } cases[] = {{"card", "card.png"}, {"图片.PNG", "图片.PNG.png"}, {"kept.png", "kept.png"}};
  for (const Case& c : cases) {
    EXPECT_EQ(save(c.typed, 0), "") << c.typed;
    EXPECT_TRUE(wintest::WaitFor([&] { return wintest::ReadFile(target.path() + c.saved) == picture; }, 5000))
        << c.typed << " -> " << c.saved;
  }
  // "card" again names the existing card.png: No keeps it, Yes replaces it.
  wintest::WriteFile(target.path() + "card.png", "older");
  EXPECT_EQ(save("card", IDNO), target.path() + "card.png已存在。\n要替换它吗?");
  Sleep(500);
  EXPECT_EQ(wintest::ReadFile(target.path() + "card.png"), "older");
  EXPECT_EQ(save("card", IDYES), target.path() + "card.png已存在。\n要替换它吗?");
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::ReadFile(target.path() + "card.png") == picture; }, 5000));
}

TEST_F(ChannelProgramTest, ClosingDuringASlowRequestStopsItAndTheNextWorks) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_SLOW_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  Send(panel, "今天好累");
  ASSERT_TRUE(EndsWith(WaitForPage(kChat, [](const std::string& p) { return EndsWith(p, "loading.gif"); }, 3000).picture,
                       "loading.gif"));
  // The frame's close button, clicked while the service has not answered.
  HWND frame = GetWindow(panel, GW_OWNER);
  ASSERT_TRUE(frame);
  const SkinRect& close = frameSkin_.close.dst;
  wintest::PointAt(frame, close.left + close.Width() / 2, close.top + close.Height() / 2);
  Sleep(300);
  ULONGLONG clicked = GetTickCount64();
  wintest::ClickAt(frame, close.left + close.Width() / 2, close.top + close.Height() / 2);
  ASSERT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(panel); }, 3000));
  EXPECT_LT(GetTickCount64() - clicked, 2000u);
  // The panel went back to its greeting; the late answer shows nothing.
  Sleep(4000);
  EXPECT_EQ(WaitForSingleObject(p_.process, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the program is still running";
  PageContent shown;
  ASSERT_TRUE(NewestPage("YU", shown));
  EXPECT_TRUE(EndsWith(shown.picture, "hello-liao.png")) << shown.picture;

  panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(IsWindowEnabled(Input(panel)));
  Send(panel, "好开心");
  PageContent result = WaitForResult(kChat, 15000);
  EXPECT_TRUE(EndsWith(result.picture, "-YU.png")) << result.picture;
}

TEST_F(ChannelProgramTest, ExitsAtOnceWhileARequestRuns) {
  // How long the program takes to end with the channel open and nothing
  // running, then with a request the service does not answer, then with a
  // picture download that stalls: a running request adds at most 1 s, and no
  // exit takes 1 s or more beyond the idle one.
  auto exitTime = [&](int port, const char* sentence) -> ULONGLONG {
    if (!StartProgram(port)) return 0;
    HWND panel = OpenChannel(kChat);
    if (!panel) return 0;
    if (sentence) {
      Send(panel, sentence);
      WaitForPage(kChat, [](const std::string& p) { return EndsWith(p, "loading.gif"); }, 3000);
    }
    ULONGLONG asked = GetTickCount64();
    PostMessageW(bar_hwnd_, WM_CLOSE, 0, 0);
    long code = wintest::WaitExit(p_, 10000);
    ULONGLONG took = GetTickCount64() - asked;
    CloseHandle(p_.process);
    p_ = {};
    return code == -1 ? 0 : took;
  };
  ULONGLONG idle = exitTime(ZUNPA_STANDIN_SLOW_PORT, nullptr);
  ULONGLONG hanging = exitTime(ZUNPA_STANDIN_SLOW_PORT, "今天好累");
  ULONGLONG stalled = exitTime(ZUNPA_STANDIN_PORT, "stall今天好累");  // answered with a picture that never comes
  ASSERT_GT(idle, 0u);
  ASSERT_GT(hanging, 0u);
  ASSERT_GT(stalled, 0u);
  std::printf("exit: %llu ms idle, %llu ms with a hanging request, %llu ms with a stalled download\n", idle, hanging,
              stalled);
  EXPECT_LT(hanging, idle + 1000);
  EXPECT_LT(stalled, idle + 1000);
}

// The copy settings dialog's panel (check box 1020, OK 1021) and its frame.
HWND CopySettingsPanel(DWORD pid) { return wintest::VisibleWindowWithItem(pid, 1021); }

bool SameRect(const RECT& a, const SkinRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

SkinRect SkinRectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

void EmptyTheClipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

TEST_F(ChannelProgramTest, CopySettingsComeBeforeCopyingUntilTheReminderIsSwitchedOff) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  Send(panel, "今天好累");
  WaitForResult(kChat);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000));
  HWND view = View(panel);
  auto copy = [&] {
    EmptyTheClipboard();
    wintest::ClickAt(view, 10, 5);
    wintest::PressKey('C', true);
  };

  // The first copy asks first, placed by the skin from the panel's corner;
  // nothing is copied while it shows, and Esc does not close it.
  copy();
  HWND settings = nullptr;
  ASSERT_TRUE(wintest::WaitFor([&] { return (settings = CopySettingsPanel(p_.pid)) != nullptr; }, 10000));
  HWND frame = GetWindow(settings, GW_OWNER);
  const SkinRect panelRect = SkinRectOf(wintest::WindowRect(panel));
  EXPECT_TRUE(SameRect(wintest::WindowRect(frame), DialogPlace(copySkin_.dialog, panelRect)));
  EXPECT_EQ(SendMessageW(GetDlgItem(settings, 1020), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // On the screen the OK button shows its picture and the check box covers the
  // frame's own picture where the skin puts them (not hidden under the frame).
  {
    Sleep(500);
    const RECT f = wintest::WindowRect(frame);
    std::unique_ptr<Gdiplus::Bitmap> ok = PictureOnWhite(copyPanelSkin_.btnqd);
    std::unique_ptr<Gdiplus::Bitmap> bg = PictureOnWhite(copyPictures_.bg);
    ASSERT_TRUE(ok && bg);
    const SkinRect &dst = copyPanelSkin_.button.dst, &src = copyPanelSkin_.button.normal;
    int matched = 0;
    for (int i = 1; i < 4; ++i) {
      const int dx = dst.Width() * i / 4, dy = dst.Height() / 2;
      const COLORREF seen = wintest::ScreenPixel(f.left + dst.left + dx, f.top + dst.top + dy);
      if (Near(seen, PixelOf(*ok, src.left + src.Width() * i / 4, src.top + src.Height() / 2), 24)) ++matched;
    }
    EXPECT_EQ(matched, 3) << "the OK button is not drawn";
    const SkinRect& check = copyPanelSkin_.check;
    const int cx = check.left + 5, cy = (check.top + check.bottom) / 2;  // inside its square
    EXPECT_FALSE(Near(wintest::ScreenPixel(f.left + cx, f.top + cy), PixelOf(*bg, cx, cy), 8))
        << "the check box is not drawn";
  }
  wintest::CapturePng(nullptr, program_.path() + "copy-settings.png");
  wintest::PressKey(VK_ESCAPE);
  Sleep(500);
  EXPECT_TRUE(IsWindowVisible(settings));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

  // The hotkey link opens the hotkey settings; closing the frame meanwhile
  // ends only them.
  const SkinRect& link = copySkin_.hkdef;
  wintest::ClickAt(frame, (link.left + link.right) / 2, (link.top + link.bottom) / 2);
  HWND hotkeys = nullptr;
  ASSERT_TRUE(
      wintest::WaitFor([&] { return (hotkeys = wintest::VisibleWindowWithItem(p_.pid, 1033)) != nullptr; }, 10000));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(hotkeys); }, 5000));
  Sleep(300);
  EXPECT_TRUE(IsWindowVisible(settings));

  // Alt+F4 closes it unchanged; the copy goes on, and the next copy asks again.
  wintest::PressKeys({VK_MENU, VK_F4});
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindow(settings) || !IsWindowVisible(settings); }, 5000));
  EXPECT_TRUE(wintest::WaitFor([&] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));
  copy();
  ASSERT_TRUE(wintest::ConfirmCopySettings(p_.pid, true)) << "the reminder is still on";
  EXPECT_TRUE(wintest::WaitFor([&] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));

  // Switched off: the picture goes straight to the clipboard.
  copy();
  EXPECT_TRUE(wintest::WaitFor([&] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));
  EXPECT_FALSE(CopySettingsPanel(p_.pid));
}

TEST_F(ChannelProgramTest, ReplaceTextSendsTheNewSentenceOnTheGiftTemplate) {
  HWND panel = GiftResult();
  ASSERT_TRUE(panel);
  auto open = [&] { return OpenReplaceText(panel); };
  auto answer = [&](const std::string& expected) {
    HWND box = wintest::WaitForMessageBox("Zunpa", 20000);
    ASSERT_TRUE(box) << "no box " << expected;
    EXPECT_EQ(wintest::MessageBoxText(box), expected);
    wintest::PressMessageBoxButton(box, IDOK);
    wintest::WaitFor([&] { return !IsWindow(box); }, 5000);
  };
  auto click = [](HWND control) {
    RECT r;
    GetClientRect(control, &r);
    wintest::ClickAt(control, r.right / 2, r.bottom / 2);
  };
  auto requests = [&] { return CountRequests("/TextBlenderTuLi"); };

  HWND dialog = open();
  ASSERT_TRUE(dialog);
  HWND frame = GetWindow(dialog, GW_OWNER);
  const SkinRect panelRect = SkinRectOf(wintest::WindowRect(panel));
  EXPECT_TRUE(SameRect(wintest::WindowRect(frame), DialogPlace(extxtSkin_.dialog, panelRect)));
  HWND input = GetDlgItem(dialog, 1014);
  EXPECT_EQ(WindowTextOf(input), "字数不可超过16") << "the template's capacity from the reply";
  wintest::CapturePng(nullptr, program_.path() + "replace-text.png");

  // OK on the prompt, then on blanks only: refused, the dialog stays.
  click(GetDlgItem(dialog, 1015));
  answer("请输入一句您想说的话！");
  SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"  \x3000 "));
  // A second click on OK within the double-click time is a double click, which
  // the button takes as one press: a user's next try comes later than that.
  Sleep(GetDoubleClickTime() + 100);
  click(GetDlgItem(dialog, 1015));
  answer("发送内容不可为空！");
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(WindowTextOf(input), "");

  // Esc does nothing; Enter sends the new sentence on the shown template.
  const size_t before = requests();
  click(input);
  wintest::TypeText("新年快乐");
  ASSERT_TRUE(wintest::WaitFor([&] { return WindowTextOf(input) == "新年快乐"; }, 3000));
  wintest::PressKey(VK_ESCAPE);
  Sleep(300);
  EXPECT_TRUE(IsWindowVisible(dialog));
  wintest::PressKey(VK_RETURN);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000));
  std::string line;
  ASSERT_TRUE(wintest::WaitFor([&] {
    std::string log = StandinLog();
    size_t at = log.find("/TextBlenderTuLi?t=%E6%96%B0%E5%B9%B4%E5%BF%AB%E4%B9%90");
    if (at == std::string::npos) return false;
    line = log.substr(at, log.find('\n', at) - at);
    return true;
  }, 20000)) << StandinLog();
  EXPECT_NE(line.find("tid=20001"), std::string::npos) << line;
  EXPECT_NE(line.find("rt=1"), std::string::npos) << line;
  EXPECT_EQ(requests(), before + 1);
  WaitForResult(kGift);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1010)); }, 20000));

  // The close button and Alt+F4 cancel: nothing is sent.
  for (int way = 0; way < 2; ++way) {
    dialog = open();
    ASSERT_TRUE(dialog) << way;
    if (way == 0) {
      const SkinRect& c = extxtSkin_.closeRect;
      wintest::ClickAt(GetWindow(dialog, GW_OWNER), (c.left + c.right) / 2, (c.top + c.bottom) / 2);
    } else {
      wintest::PressKeys({VK_MENU, VK_F4});
    }
    EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000)) << way;
    // The channel stays whole: its panel, page view and buttons show.
    Sleep(500);
    EXPECT_TRUE(IsWindowVisible(panel) && IsWindowVisible(View(panel)) && IsWindowVisible(GetDlgItem(panel, 1003)))
        << way;
    EXPECT_EQ(VisiblePanel(), panel) << way;
  }
  Sleep(1000);
  EXPECT_EQ(requests(), before + 1) << "a cancelled dialog sends nothing";
  // ... and takes the next sentence.
  Send(panel, "新年快乐");
  // (and its further candidates beside it)
  EXPECT_TRUE(wintest::WaitFor([&] { return requests() >= before + 2; }, 20000));
  WaitForResult(kGift);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1010)); }, 20000));

  // After the dialog the other channel takes the keys: the sentence goes into
  // its own input box and comes back as its picture.
  OpenChannel(kChat);
  HWND chat = nullptr;
  ASSERT_TRUE(wintest::WaitFor([&] {
    chat = VisiblePanel();
    return chat && chat != panel && !IsWindowVisible(panel);
  }, 10000));
  const std::string giftText = WindowTextOf(Input(panel));
  Sleep(300);
  wintest::TypeText(kChat.sentence);  // no click: the opened channel's input box has the keys
  EXPECT_TRUE(wintest::WaitFor([&] { return WindowTextOf(Input(chat)) == kChat.sentence; }, 3000))
      << WindowTextOf(Input(chat));
  wintest::PressKey(VK_RETURN);
  WaitForResult(kChat);
  EXPECT_EQ(WindowTextOf(Input(panel)), giftText) << "the hidden channel's input box is left alone";
}

BOOL CALLBACK CountReplaceTextDialogs(HWND w, LPARAM count) {
  if (IsWindowVisible(w) && GetDlgItem(w, 1014)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// While a dialog runs over the panel its channel frame is frozen: its close
// button, Alt+F4 and Ctrl+E do nothing, and one dialog shows.
TEST_F(ChannelProgramTest, TheChannelFrameWaitsForTheDialogOverItsPanel) {
  HWND panel = GiftResult();
  ASSERT_TRUE(panel);
  HWND frame = GetWindow(panel, GW_OWNER);
  ASSERT_TRUE(frame);
  const size_t before = CountRequests("/TextBlenderTuLi");
  HWND dialog = OpenReplaceText(panel);
  ASSERT_TRUE(dialog);
  // The frame's close button, Ctrl+E and Alt+F4 on the frame. (Under Wine the
  // disabled panel over the frame takes the frame's clicks by its rectangle,
  // where Windows lets them through its key colour, and the keys go to the
  // dialog: what the frame would receive is posted to it, with Ctrl held.)
  const SkinRect& close = frameSkin_.close.dst;
  const LPARAM at = MAKELPARAM((close.left + close.right) / 2, (close.top + close.bottom) / 2);
  wintest::ClickAt(frame, (close.left + close.right) / 2, (close.top + close.bottom) / 2);
  PostMessageW(frame, WM_MOUSEMOVE, 0, at);
  PostMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(frame, WM_LBUTTONUP, 0, at);
  Sleep(500);
  EXPECT_TRUE(IsWindowVisible(frame) && IsWindowVisible(panel)) << "closed under its dialog";
  INPUT ctrl = {};
  ctrl.type = INPUT_KEYBOARD;
  ctrl.ki.wVk = VK_CONTROL;
  SendInput(1, &ctrl, sizeof ctrl);
  Sleep(100);
  PostMessageW(frame, WM_KEYDOWN, 'E', 1);
  Sleep(500);
  ctrl.ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &ctrl, sizeof ctrl);
  PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  SendMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4 arrives sent
  Sleep(800);
  EXPECT_TRUE(IsWindowVisible(frame) && IsWindowVisible(panel)) << "closed under its dialog";
  EXPECT_TRUE(IsWindowVisible(dialog));
  int dialogs = 0;
  EnumWindows(CountReplaceTextDialogs, reinterpret_cast<LPARAM>(&dialogs));
  EXPECT_EQ(dialogs, 1);
  // Closed by its own button, the dialog sends nothing; the channel works on.
  const SkinRect& c = extxtSkin_.closeRect;
  wintest::ClickAt(GetWindow(dialog, GW_OWNER), (c.left + c.right) / 2, (c.top + c.bottom) / 2);
  ASSERT_TRUE(wintest::WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000));
  Sleep(1000);
  EXPECT_EQ(CountRequests("/TextBlenderTuLi"), before);
  EXPECT_TRUE(IsWindowVisible(panel));
  wintest::ClickAt(frame, (close.left + close.right) / 2, (close.top + close.bottom) / 2);
  EXPECT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(frame); }, 5000)) << "the close button works again";
}

// The replace-text dialog ended by anything but OK (here the updater's
// WM_QUIT, which ends the program) sends no request.
TEST_F(ChannelProgramTest, AReplaceTextDialogEndedByQuitSendsNothing) {
  HWND panel = GiftResult();
  ASSERT_TRUE(panel);
  HWND dialog = OpenReplaceText(panel);
  ASSERT_TRUE(dialog);
  const size_t before = CountRequests("/TextBlenderTuLi");
  PostThreadMessageW(GetWindowThreadProcessId(panel, nullptr), WM_QUIT, 0, 0);
  EXPECT_GE(wintest::WaitExit(p_, 20000), 0) << "the program ends";
  CloseHandle(p_.process);
  p_ = {};
  EXPECT_EQ(CountRequests("/TextBlenderTuLi"), before) << StandinLog();
}

// --- bad input and failing surroundings ---

// A file of the temp folder held open by someone else, as a virus scanner or a
// second program does: nobody can replace or delete it meanwhile.
class HeldFile {
 public:
  HeldFile(const std::string& path, const std::string& bytes) {
    wintest::WriteFile(path, bytes);
    handle_ = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The last sentence the stand-in rendered onto a picture (UTF-8).
std::string LastRenderedText() {
  std::string log = channeltest::ReadFile(std::string(ZUNPA_STANDIN_LOG).replace(
      std::string(ZUNPA_STANDIN_LOG).rfind("requests.log"), 12, "texts.log"));
  while (!log.empty() && log.back() == '\n') log.pop_back();
  std::string line = log.substr(log.rfind('\n') + 1);
  return line.substr(line.find('\t') + 1);
}

void PutTextOnClipboard(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// The picture of an earlier run under the new picture's name cannot be
// replaced: the request fails with the error picture and a box that says what
// to do, and copy and save do nothing (the old picture is never delivered).
TEST_F(ChannelProgramTest, APictureFileThatCannotBeWrittenIsAFailureNeverTheOldPicture) {
  CreateDirectoryW(Wide(PageFolder()).c_str(), nullptr);
  HeldFile old(PageFolder() + "1-YU.png", channeltest::ReadFile(program_.path() + "image\\hello-liao.png"));
  ASSERT_TRUE(old.Held());
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  Send(panel, "今天好累");
  HWND box = wintest::WaitForMessageBox("Zunpa", 30000, bar_hwnd_);
  ASSERT_TRUE(box) << program_.Log();
  EXPECT_EQ(wintest::MessageBoxText(box), TempFolderFailureText(PageFolder()));
  EXPECT_NE(program_.Log().find("DownLoadFile 无法写入文件 " + PageFolder() + "1-YU.png"), std::string::npos)
      << "logged before the box shows: " << program_.Log();
  wintest::PressMessageBoxButton(box, IDOK);
  PageContent page = WaitForPage(kChat, [](const std::string& p) { return EndsWith(p, "err.png"); }, 20000);
  EXPECT_TRUE(EndsWith(page.picture, "image\\err.png")) << page.picture;
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1007)));

  // Ctrl+C and Ctrl+S in the page view: nothing on the clipboard, no save dialog.
  EmptyTheClipboard();
  HWND view = View(panel);
  wintest::ClickAt(view, 10, 5);
  wintest::PressKey('C', true);
  wintest::PressKey('S', true);
  Sleep(1500);
  EXPECT_EQ(CountClipboardFormats(), 0);
  EXPECT_FALSE(CopySettingsPanel(p_.pid));
  EXPECT_FALSE(wintest::WaitForVisibleClass(p_.pid, L"#32770", 500, bar_hwnd_, "另存为"));
  EXPECT_FALSE(wintest::WaitForVisibleClass(p_.pid, L"#32770", 10, bar_hwnd_, "Save As"));
}

// No result page can be written: the pages are shown all the same, and the
// box tells the user what to do with the folder when the first channel opens
// (its panel is made then).
TEST_F(ChannelProgramTest, PagesThatCannotBeWrittenAreShownAndTheBoxSaysWhatToDo) {
  CreateDirectoryW(Wide(PageFolder()).c_str(), nullptr);
  std::vector<std::unique_ptr<HeldFile>> held;
  for (const char* mark : {"YU", "LI"})
    for (int n = 1; n <= 5; ++n)
      held.push_back(std::make_unique<HeldFile>(PageFolder() + std::to_string(n) + "-" + mark + ".html", ""));
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  ClickChannel(kChat);
  HWND box = wintest::WaitForMessageBox("Zunpa", 20000, bar_hwnd_);
  ASSERT_TRUE(box);
  const std::string text = wintest::MessageBoxText(box);
  EXPECT_EQ(text, TempFolderFailureText(PageFolder()));
  EXPECT_EQ(text.find("重启"), std::string::npos) << text;
  wintest::PressMessageBoxButton(box, IDOK);
  HWND panel = WaitForPanel();
  ASSERT_TRUE(panel);
  Sleep(500);
  // The greeting picture on the screen, not a white page.
  RECT r = wintest::WindowRect(View(panel));
  int coloured = 0;
  for (COLORREF c : wintest::ScreenPixels(r))
    if (!Near(c, RGB(255, 255, 255), 30)) ++coloured;
  EXPECT_GT(coloured, 500) << "the page view is blank";
  wintest::CapturePng(nullptr, program_.path() + "unwritten-pages.png");
}

// Emoji and characters outside GBK never reach the picture as "?": the input
// box drops them at once and says so; pasted line breaks and tabs become blanks.
TEST_F(ChannelProgramTest, TheInputBoxDropsWhatThePictureCannotShow) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  const SkinRect& rect = panelSkin_.txtbox;
  wintest::ClickAt(panel, rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
  ASSERT_TRUE(wintest::WaitFor([&] { return WindowTextOf(Input(panel)).empty(); }, 3000));
  struct Case {
    std::wstring typed;
    std::string kept;  // GBK
  } cases[] = {{L"你好\xD83D\xDE00", "你好"}, {L"野家\xD842\xDFB7", "你好野家"}, {L"\xD55C", "你好野家"}};
  // (Each ends with the character that brings the note: keys typed while it
  // shows go to the note, as a user's would.)
  for (const Case& c : cases) {
    wintest::TypeUnicode(c.typed);
    HWND note = wintest::WaitForMessageBox("友情提示", 5000);
    ASSERT_TRUE(note) << WindowTextOf(Input(panel));
    EXPECT_EQ(wintest::MessageBoxText(note),
              "表情符号和部分特殊文字（如韩文、生僻字）无法显示在图片上，已从输入框中去掉。");
    wintest::PressMessageBoxButton(note, IDOK);
    EXPECT_TRUE(wintest::WaitFor([&] { return WindowTextOf(Input(panel)) == c.kept; }, 3000))
        << WindowTextOf(Input(panel));
    // The next keys go to the input box only once the note has given it the focus back.
    ASSERT_TRUE(wintest::WaitForFocus(Input(panel))) << wintest::ForegroundReport();
  }
  // Pasted text with control characters: no note, blanks in their place.
  PutTextOnClipboard(L"\r\n明天\t见\x07");
  wintest::PressKey('V', true);
  EXPECT_TRUE(wintest::WaitFor([&] { return WindowTextOf(Input(panel)) == "你好野家 明天 见"; }, 3000))
      << WindowTextOf(Input(panel));
  EXPECT_FALSE(wintest::WaitForMessageBox("友情提示", 500));
  wintest::PressKey(VK_RETURN);
  WaitForResult(kChat);
  EXPECT_EQ(LastRenderedText(), zunpa::GbkToUtf8("你好野家 明天 见"));
}

// Sentences whose characters mean something in a query come back on the
// picture as the user typed them.
TEST_F(ChannelProgramTest, SentencesComeBackOnThePictureAsTyped) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  for (const char* sentence : {"1+1=2对吧", "a&b=c好累", "50%好累", "#1好累"}) {
    SCOPED_TRACE(sentence);
    Send(panel, sentence);
    PageContent page = WaitForResult(kChat);
    ASSERT_TRUE(EndsWith(page.picture, "-YU.png")) << program_.Log();
    ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000));
    EXPECT_EQ(LastRenderedText(), zunpa::GbkToUtf8(sentence));
    Sleep(300);  // the send pace
  }
}

// After a failure the sentence stays in the box, selected: Enter sends it again.
TEST_F(ChannelProgramTest, AFailureKeepsTheSentenceSelectedForAnotherTry) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_HTML_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  Send(panel, "今天好累");
  WaitForPage(kChat, [](const std::string& p) { return EndsWith(p, "err.png"); }, 20000);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(Input(panel)); }, 5000));
  EXPECT_EQ(WindowTextOf(Input(panel)), "今天好累");
  DWORD start = 1, end = 0;
  ASSERT_TRUE(wintest::WaitFor([&] {
    SendMessageW(Input(panel), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start == 0 && end == 4;
  }, 3000)) << start << ".." << end;
  PageFile before, now;
  PageContent content;
  ASSERT_TRUE(NewestPage("YU", content, &before));
  Sleep(300);  // the send pace
  wintest::PressKey(VK_RETURN);
  EXPECT_TRUE(wintest::WaitFor([&] {
    return NewestPage("YU", content, &now) && now.number != before.number && EndsWith(content.picture, "err.png");
  }, 10000)) << "Enter sends it again";
}

// Saving where no file can be written says so and offers another place.
TEST_F(ChannelProgramTest, SavingWhereNoFileCanBeWrittenSaysSoAndOffersAnotherPlace) {
  PageContent page;
  HWND panel = StartWithAResult(page);
  ASSERT_TRUE(panel);
  wintest::TempFolder target;
  HeldFile busy(target.path() + "busy.png", "held by another program");
  ASSERT_TRUE(busy.Held());
  HWND dialog = OpenSaveDialog(panel);
  ASSERT_TRUE(dialog);
  Sleep(300);
  wintest::TypeText(target.path() + "busy");  // busy.png exists: the replace question first
  wintest::PressKey(VK_RETURN);
  HWND question = wintest::WaitForMessageBox("另存为", 20000, dialog);
  ASSERT_TRUE(question);
  wintest::PressMessageBoxButton(question, IDYES);
  HWND failed = wintest::WaitForMessageBox("Zunpa", 10000, bar_hwnd_);
  ASSERT_TRUE(failed);
  const std::string text = wintest::MessageBoxText(failed);
  EXPECT_EQ(text.rfind("图片没有保存成功：\n" + target.path() + "busy.png\n", 0), 0u) << text;
  EXPECT_NE(text.find("要另选一个位置保存吗?"), std::string::npos) << text;
  EXPECT_NE(program_.Log().find("SaveToLocal 保存失败 " + target.path() + "busy.png"), std::string::npos)
      << program_.Log();
  wintest::PressMessageBoxButton(failed, IDYES);
  // Another place: the save dialog again.
  HWND again = nullptr;
  ASSERT_TRUE(wintest::WaitFor([&] {
    again = wintest::WaitForVisibleClass(p_.pid, L"#32770", 100, bar_hwnd_, "另存为");
    if (!again) again = wintest::WaitForVisibleClass(p_.pid, L"#32770", 100, bar_hwnd_, "Save As");
    return again != nullptr;
  }, 10000));
  Sleep(300);
  wintest::TypeText(target.path() + "free");
  wintest::PressKey(VK_RETURN);
  const std::string picture = channeltest::ReadFile(page.picture);
  EXPECT_TRUE(wintest::WaitFor([&] { return wintest::ReadFile(target.path() + "free.png") == picture; }, 5000));
}

// A damaged picture chat library that the updater's repair run does not mend:
// the program starts, the gift channel works, the chat channel says it needs
// repair and sends nothing.
TEST_F(ChannelProgramTest, ADamagedLibraryLeavesTheOtherChannelUsable) {
  const std::string bin = DistFolder() + "bin\\";
  CreateDirectoryW(Wide(program_.path() + "GT").c_str(), nullptr);
  CopyFileW(Wide(bin + "GT\\tag.bin").c_str(), Wide(program_.path() + "GT\\tag.bin").c_str(), FALSE);
  CopyFileW(Wide(bin + "GP\\tem.bin").c_str(), Wide(program_.path() + "GT\\tem.bin").c_str(), FALSE);
  CWinApp profile;
  profile.m_strProfileName = "zunpa";
  profile.SetRegistryKey("RUVO");
  profile.WriteProfileString("bin\\tuliao", "tem", (program_.path() + "GT\\tem.bin").c_str());
  profile.WriteProfileString("bin\\tuliao", "tag", (program_.path() + "GT\\tag.bin").c_str());
  ASSERT_TRUE(CopyFileW(Wide(ZUNPA_FAKE_UPDATER).c_str(), Wide(program_.path() + "zunpaUpdate.exe").c_str(), FALSE));

  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT)) << program_.Log();
  const std::string log = program_.Log();
  const std::string failure = "------初始化图聊索引失败!错误码:-4";
  EXPECT_NE(log.find(failure, log.find(failure) + 1), std::string::npos) << "at start and after the repair run: "
                                                                          << log;
  HWND chat = OpenChannel(kChat);
  ASSERT_TRUE(chat);
  const size_t before = StandinLog().size();
  Send(chat, "今天好累");
  HWND box = wintest::WaitForMessageBox("Zunpa", 10000, bar_hwnd_);
  ASSERT_TRUE(box);
  EXPECT_EQ(wintest::MessageBoxText(box), "图聊的标签库已损坏，需要修复，暂时不能使用。\n下次启动Zunpa时会再次修复它。");
  wintest::PressMessageBoxButton(box, IDOK);
  Sleep(500);
  EXPECT_EQ(StandinLog().size(), before) << "nothing sent";
  EXPECT_EQ(WindowTextOf(Input(chat)), "今天好累");

  HWND gift = OpenChannel(kGift);
  ASSERT_TRUE(gift);
  Send(gift, kGift.sentence);
  PageContent page = WaitForResult(kGift);
  EXPECT_TRUE(EndsWith(page.picture, "-LI.png")) << page.picture << "\n" << program_.Log();
}

}  // namespace

// --- the strip of further candidates ---

namespace {

constexpr int kStripId = 1020;
// A picture chat sentence whose pool holds four templates.
const char kFourTemplates[] = "今天好开心好累";

HWND Strip(HWND panel) { return GetDlgItem(panel, kStripId); }

// The blend requests the stand-in logged after `offset` bytes of its log.
std::vector<std::string> BlendRequestsAfter(const std::string& log, size_t offset) {
  std::vector<std::string> lines;
  for (size_t at = log.find("/TextBlender", offset); at != std::string::npos; at = log.find("/TextBlender", at + 1)) {
    size_t end = log.find('\n', at);
    lines.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return lines;
}

// A query parameter's value ("" when missing).
std::string ParameterOf(const std::string& request, const std::string& name) {
  size_t at = request.find("&" + name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  return request.substr(at, request.find('&', at) - at);
}

// The request without its template and keywords: what a repeat keeps.
std::string WithoutTemplate(std::string request) {
  for (const char* name : {"tid", "tag"}) {
    std::string value = ParameterOf(request, name);
    if (!value.empty()) request.erase(request.find(std::string("&") + name + "="), std::strlen(name) + 2 + value.size());
  }
  return request;
}

// The template a downloaded picture was blended on: the stand-in's picture
// of the same bytes, looked up in its pictures.log.
std::string TemplateOf(const std::string& localPicture) {
  std::string folder = ZUNPA_STANDIN_LOG;
  folder.resize(folder.rfind("requests.log"));
  const std::string bytes = channeltest::ReadFile(localPicture);
  std::string log = channeltest::ReadFile(folder + "pictures.log");
  for (size_t line = 0; line < log.size();) {
    size_t tab = log.find('\t', line), end = log.find('\n', line);
    if (tab == std::string::npos || end == std::string::npos) break;
    if (!bytes.empty() && channeltest::ReadFile(folder + "files/" + log.substr(line, tab - line)) == bytes)
      return log.substr(tab + 1, end - tab - 1);
    line = end + 1;
  }
  return "";
}

}  // namespace

class CandidateStripTest : public ChannelProgramTest {
 protected:
  // The thumbnail `slot` on the screen.
  RECT SlotOnScreen(HWND panel, int slot) const {
    RECT strip = wintest::WindowRect(Strip(panel));
    SkinRect r = CandidateSlotRect(panelSkin_.candidates, slot);
    return {strip.left + r.left, strip.top + r.top, strip.left + r.right, strip.top + r.bottom};
  }
  // A thumbnail shows a picture: many colours, not the strip's plain tray.
  bool SlotDrawn(HWND panel, int slot) const {
    std::set<COLORREF> colours;
    for (COLORREF c : wintest::ScreenPixels(SlotOnScreen(panel, slot))) colours.insert(c);
    return colours.size() > 12;
  }
  // The marked frame around a thumbnail: its band in the skin's mark colour.
  bool SlotMarked(HWND panel, int slot) const {
    RECT r = SlotOnScreen(panel, slot);
    const int m = kCandidateMarkWidth / 2 + 1;
    const COLORREF mark = panelSkin_.candidates.markColour;
    int hits = 0, total = 0;
    for (int x = r.left; x < r.right; x += 4, total += 2) {
      hits += Near(wintest::ScreenPixel(x, r.top - m), mark, 24);
      hits += Near(wintest::ScreenPixel(x, r.bottom + m - 1), mark, 24);
    }
    return hits * 10 >= total * 9;
  }
  void ClickSlot(HWND panel, int slot) {
    SkinRect r = CandidateSlotRect(panelSkin_.candidates, slot);
    wintest::ClickAt(Strip(panel), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void SetCandidateSetting(int count) {
    CWinApp profile;
    profile.m_strProfileName = "zunpa";
    profile.SetRegistryKey("RUVO");
    profile.WriteProfileInt("config", "candidates", count);
  }
  // The templates the repeat rule of the shipped picture chat library gives
  // for `sentence` after `first`, in its order.
  std::vector<std::string> RepeatRuleAfter(const std::string& sentence, const std::string& first, int wanted) {
    taglib::TagIndex library;
    std::string bin = DistFolder() + "bin\\GT\\";
    EXPECT_EQ(library.Load(bin + "tag.bin", bin + "tem.bin"), 0);
    std::string text = sentence;
    EXPECT_GE(library.Retrieval(text, taglib::kChannelChat), 0);
    std::vector<std::string> ids;
    for (int32_t at = 0; at < library.CandidateCount(); ++at) {
      if (std::to_string(library.CandidateAt(at).templateId) != first) continue;
      for (int32_t next : taglib::NextCandidatePositions(at, library.CandidateCount(), taglib::kChannelChat, wanted,
                                                         [&](int32_t i) { return library.CandidateAt(i).templateId; }))
        ids.push_back(std::to_string(library.CandidateAt(next).templateId));
      break;
    }
    return ids;
  }
  // Sends the sentence; the first picture's page, once all `drawn` slots show a thumbnail.
  PageContent SendAndWaitForStrip(HWND panel, const std::string& sentence, std::initializer_list<int> drawn,
                                  const std::string& before = "") {
    Send(panel, sentence);
    PageContent page = WaitForPage(
        kChat, [&](const std::string& p) { return p != before && EndsWith(p, "-YU.png"); }, 20000);
    EXPECT_TRUE(wintest::WaitFor(
        [&] { return std::all_of(drawn.begin(), drawn.end(), [&](int slot) { return SlotDrawn(panel, slot); }); },
        10000))
        << "thumbnails drawn";
    return page;
  }
};

// Enter gives the first picture, then three thumbnails: the repeat rule's
// next templates, in its order, asked for with the repeats' own request. A
// click on the second, then 复制, copies that picture; the arrow keys and
// Enter in the strip choose as well.
TEST_F(CandidateStripTest, ThumbnailsAreTheRepeatsAndTheChosenOneIsCopied) {
  ASSERT_TRUE(panelSkin_.candidates.present);
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  const size_t logged = StandinLog().size();
  PageContent first = SendAndWaitForStrip(panel, kFourTemplates, {0, 1, 2});
  ASSERT_TRUE(IsWindowVisible(Strip(panel)));
  const std::string firstTemplate = TemplateOf(first.picture);
  const std::vector<std::string> next = RepeatRuleAfter(kFourTemplates, firstTemplate, 3);
  ASSERT_EQ(next.size(), 3u) << "first " << firstTemplate;

  std::vector<std::string> requests = BlendRequestsAfter(StandinLog(), logged);
  ASSERT_EQ(requests.size(), 4u);
  std::multiset<std::string> tids;
  for (const std::string& r : requests) {
    EXPECT_EQ(WithoutTemplate(r), WithoutTemplate(requests[0])) << "what a repeat sends";
    tids.insert(ParameterOf(r, "tid"));
  }
  EXPECT_EQ(tids, std::multiset<std::string>({firstTemplate, next[0], next[1], next[2]}));
  wintest::CapturePng(nullptr, program_.path() + "strip.png");

  ClickSlot(panel, 1);
  PageContent chosen = WaitForPage(kChat, [&](const std::string& p) { return p != first.picture; }, 5000);
  ASSERT_TRUE(EndsWith(chosen.picture, "-YU.png")) << chosen.picture;
  EXPECT_EQ(TemplateOf(chosen.picture), next[1]) << "the second thumbnail is the repeat rule's second";
  ASSERT_TRUE(wintest::WaitFor([&] { return SlotMarked(panel, 1); }, 3000)) << "the shown thumbnail is marked";
  EXPECT_FALSE(SlotMarked(panel, 0));
  Sleep(300);
  ExpectPictureOnScreen(panel, chosen.picture);

  EmptyTheClipboard();
  const SkinRect& copy = panelSkin_.bncopy.dst;
  wintest::ClickAt(panel, copy.left + copy.Width() / 2, copy.top + copy.Height() / 2);
  ASSERT_TRUE(wintest::ConfirmCopySettings(p_.pid, true));
  ASSERT_TRUE(wintest::WaitFor([&] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));
  std::string dib = ClipboardBytes(CF_DIB);
  std::unique_ptr<Gdiplus::Bitmap> picture = PictureOnWhite(chosen.picture);
  ASSERT_TRUE(picture && dib.size() >= sizeof(BITMAPINFOHEADER));
  auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  ASSERT_EQ(header->biWidth, static_cast<LONG>(picture->GetWidth()));
  int mismatches = 0;
  for (int y = 0; y < header->biHeight; y += 7)
    for (int x = 0; x < header->biWidth; x += 7)
      if (!Near(DibPixel(dib, x, y), PixelOf(*picture, x, y))) ++mismatches;
  EXPECT_EQ(mismatches, 0) << "the clipboard holds the chosen picture";

  // Keys: the third thumbnail, then Left and Enter choose the second again.
  ClickSlot(panel, 2);
  PageContent third = WaitForPage(kChat, [&](const std::string& p) { return p != chosen.picture; }, 5000);
  EXPECT_EQ(TemplateOf(third.picture), next[2]);
  wintest::PressKey(VK_LEFT);
  wintest::PressKey(VK_RETURN);
  EXPECT_EQ(WaitForPage(kChat, [&](const std::string& p) { return p == chosen.picture; }, 5000).picture,
            chosen.picture);
  // The marked one again: back to the first picture.
  ClickSlot(panel, 1);
  EXPECT_EQ(WaitForPage(kChat, [&](const std::string& p) { return p == first.picture; }, 5000).picture, first.picture);
  EXPECT_EQ(BlendRequestsAfter(StandinLog(), logged).size(), 4u) << "choosing sends nothing";
}

// N = 0: one request per sentence and no strip, as the program was before.
TEST_F(CandidateStripTest, NoneWantedSendsOneRequestAndShowsNoStrip) {
  SetCandidateSetting(0);
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  const size_t logged = StandinLog().size();
  Send(panel, kFourTemplates);
  WaitForResult(kChat);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(GetDlgItem(panel, 1003)); }, 5000));
  Sleep(1000);
  EXPECT_EQ(BlendRequestsAfter(StandinLog(), logged).size(), 1u);
  EXPECT_FALSE(IsWindowVisible(Strip(panel)));
}

// A candidate the service refuses leaves its slot empty; the others and the
// first picture are shown. Closing the panel while a candidate still loads
// stops it: no crash, nothing shown late.
TEST_F(CandidateStripTest, AFailedCandidateLeavesItsSlotEmptyAndClosingStopsTheRest) {
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  PageContent first = SendAndWaitForStrip(panel, kFourTemplates, {0, 1, 2});
  // The repeat shows the first candidate and offers the three after it: refuse the first of those.
  const std::vector<std::string> order = RepeatRuleAfter(kFourTemplates, TemplateOf(first.picture), 3);
  ASSERT_EQ(order.size(), 3u);
  const std::string control = "http://127.0.0.1:" + std::to_string(ZUNPA_STANDIN_PORT) + "/control?";
  ASSERT_TRUE(channeltest::HttpGet(control + "fail-tid=" + order[1]));
  PageContent repeat = SendAndWaitForStrip(panel, kFourTemplates, {1, 2}, first.picture);
  EXPECT_EQ(TemplateOf(repeat.picture), order[0]);
  Sleep(500);
  EXPECT_FALSE(SlotDrawn(panel, 0)) << "the refused candidate's slot stays empty";
  ExpectPictureOnScreen(panel, repeat.picture);
  wintest::CapturePng(nullptr, program_.path() + "strip-failed.png");

  // A slow candidate, and the panel closed while it loads.
  ASSERT_TRUE(channeltest::HttpGet(control + "fail-tid=0&slow-tid=" + order[2]));
  PageContent third = SendAndWaitForStrip(panel, kFourTemplates, {}, repeat.picture);
  HWND frame = GetWindow(panel, GW_OWNER);
  const SkinRect& close = frameSkin_.close.dst;
  wintest::PointAt(frame, close.left + close.Width() / 2, close.top + close.Height() / 2);
  Sleep(300);
  wintest::ClickAt(frame, close.left + close.Width() / 2, close.top + close.Height() / 2);
  ASSERT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(panel); }, 3000));
  Sleep(4000);  // longer than the slow candidate takes
  EXPECT_EQ(WaitForSingleObject(p_.process, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the program is still running";
  channeltest::HttpGet(control + "slow-tid=0");
  panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(IsWindowEnabled(Input(panel)));
  PageContent shown;
  ASSERT_TRUE(NewestPage("YU", shown));
  EXPECT_EQ(shown.picture, third.picture) << "nothing was shown late";
  EXPECT_FALSE(SlotDrawn(panel, 0)) << "the stopped candidate did not arrive";
}

// A skin without the element shows no strip and keeps working.
TEST_F(CandidateStripTest, ASkinWithoutTheStripKeepsWorking) {
  const std::string config = program_.path() + "skin\\default\\config.xml";
  std::string xml = channeltest::ReadFile(config);
  size_t from = xml.find("<candidates"), to = xml.find("</candidates>");
  ASSERT_NE(from, std::string::npos);
  xml.erase(from, to + std::strlen("</candidates>") - from);
  channeltest::WriteFile(config, xml);
  ASSERT_TRUE(StartProgram(ZUNPA_STANDIN_PORT));
  HWND panel = OpenChannel(kChat);
  ASSERT_TRUE(panel);
  const size_t logged = StandinLog().size();
  Send(panel, kFourTemplates);
  PageContent page = WaitForResult(kChat);
  EXPECT_TRUE(EndsWith(page.picture, "-YU.png"));
  Sleep(1000);
  EXPECT_FALSE(IsWindowVisible(Strip(panel)));
  EXPECT_EQ(BlendRequestsAfter(StandinLog(), logged).size(), 1u) << "no strip: no candidates asked for";
}
