// The shown picture on the clipboard, saved to a file, and painted by the page
// view's painter into an off-screen bitmap whose pixels are read back.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <cstdlib>
#include <cstring>

#include "channel/clipboard_html.h"
#include "channel/result_page.h"
#include "channel/win/page_painter.h"
#include "channel/win/picture_clipboard.h"
#include "channel/win/picture_save_win.h"
#include "channel/win/result_page_win.h"
#include "channel/win/web_show.h"
#include "channel_test_support.h"

using channeltest::ClipboardBytes;
using channeltest::DibPixel;
using channeltest::Near;

namespace {

// Starts GDI+ once before all tests and shuts it down after them. The bitmaps and encoders below
// need it.
class Gdiplus : public testing::Environment {
 public:
  void SetUp() override {
    ::Gdiplus::GdiplusStartupInput input;
    ::Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  void TearDown() override { ::Gdiplus::GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};
// Registered during static initialisation; gtest takes ownership of the environment.
testing::Environment* const gdiplus = testing::AddGlobalTestEnvironment(new Gdiplus);

CLSID Encoder(const wchar_t* mime) {
  // The first call gets the encoder count and byte size. The buffer holds the ImageCodecInfo array
  // together with the strings it points to.
  UINT count = 0, size = 0;
  ::Gdiplus::GetImageEncodersSize(&count, &size);
  std::string buffer(size, '\0');
  auto* codecs = reinterpret_cast<::Gdiplus::ImageCodecInfo*>(buffer.data());
  ::Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i)
    if (std::wcscmp(codecs[i].MimeType, mime) == 0) return codecs[i].Clsid;
  // If no encoder matches the MIME type, the test fails and an empty CLSID is returned.
  ADD_FAILURE() << "no encoder";
  return CLSID();
}

// A picture of w x h pixels: the left half opaque red, the right half blue at
// half alpha (the alpha is what a copy must flatten on white).
void WritePicture(const std::string& path, int w, int h, const wchar_t* mime = L"image/png") {
  ::Gdiplus::Bitmap b(w, h, PixelFormat32bppARGB);
  // For example, with w = 6, columns 0 to 2 are red and columns 3 to 5 are blue.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, x < w / 2 ? ::Gdiplus::Color(255, 255, 0, 0) : ::Gdiplus::Color(128, 0, 0, 255));
  CLSID clsid = Encoder(mime);
  // An ASSERT inside a void helper returns only from this helper, not from the test.
  ASSERT_EQ(b.Save(Wide(path).c_str(), &clsid, nullptr), ::Gdiplus::Ok);
}


TEST(PictureClipboard, ThreeFormatsAndTheDibIsThePictureOnWhite) {
  channeltest::TempFolder temp;
  const std::string picture = temp.path() + "1-YU.png";
  WritePicture(picture, 6, 4);
  // A hidden window to own the clipboard.
  HWND owner = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);

  ASSERT_TRUE(CopyImage(owner, {picture}));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  const UINT html = RegisterClipboardFormatW(L"HTML Format"), png = RegisterClipboardFormatW(L"PNG");
  EXPECT_TRUE(IsClipboardFormatAvailable(html));
  EXPECT_TRUE(IsClipboardFormatAvailable(png));

  std::string dib = ClipboardBytes(CF_DIB);
  ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
  auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  EXPECT_EQ(header->biWidth, 6);
  EXPECT_EQ(header->biHeight, 4);
  // 24 bits leave no alpha, so the copy must have flattened it.
  EXPECT_EQ(header->biBitCount, 24);
  for (int y = 0; y < 4; ++y) {
    EXPECT_TRUE(Near(DibPixel(dib, 0, y), RGB(255, 0, 0))) << y;
    EXPECT_TRUE(Near(DibPixel(dib, 2, y), RGB(255, 0, 0))) << y;
    // Alpha 128 over white: red and green are 255 × 127/255 = 127, and blue stays 255.
    EXPECT_TRUE(Near(DibPixel(dib, 5, y), RGB(127, 127, 255))) << "half-transparent blue on white: " << std::hex
                                                               << DibPixel(dib, 5, y);
  }
  std::string text = ClipboardBytes(html);
  // Compared up to the first NUL, since the clipboard block may be padded.
  EXPECT_EQ(text.substr(0, text.find('\0')), HtmlClipboardText(picture));
  // Compared as a prefix, because the clipboard block can be longer than the file.
  EXPECT_EQ(ClipboardBytes(png).substr(0, channeltest::ReadFile(picture).size()), channeltest::ReadFile(picture))
      << "a PNG picture goes on the clipboard as it is";

  // A JPEG is encoded as PNG.
  const std::string jpeg = temp.path() + "2-YU.jpg";
  WritePicture(jpeg, 8, 8, L"image/jpeg");
  ASSERT_TRUE(CopyImage(owner, {jpeg}));
  // The clipboard's PNG bytes start with the eight-byte PNG signature.
  EXPECT_EQ(ClipboardBytes(png).compare(0, 8, "\x89PNG\r\n\x1A\n"), 0);
  DestroyWindow(owner);
}

TEST(PictureClipboard, NoPictureNoCopy) {
  channeltest::TempFolder temp;
  HWND owner = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Something else on the clipboard stays when there is no picture.
  ASSERT_TRUE(OpenClipboard(owner));
  // Puts text on the clipboard that a copy without a picture must leave alone.
  EmptyClipboard();
  const char text[] = "keep";
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(h), text, sizeof text);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  // An empty list and a missing file both fail without touching the clipboard.
  EXPECT_FALSE(CopyImage(owner, {}));
  EXPECT_FALSE(CopyImage(owner, {temp.path() + "missing.png"}));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  DestroyWindow(owner);
}

TEST(PictureSaveWin, CopiesUnderTheRuledNameAndAsksBeforeReplacing) {
  channeltest::TempFolder temp;
  const std::string picture = temp.path() + "3-YU.png";
  WritePicture(picture, 4, 4);
  SaveOperations ops = WindowsSaveOperations(nullptr);
  std::vector<std::string> asked;
  // Records each path it is asked about and answers No.
  ops.askReplace = [&](const std::string& path) { return asked.push_back(path), false; };

  const std::string chosen = temp.path() + "图聊卡片";
  // The chosen name has no extension; the picture's ".png" is appended.
  EXPECT_EQ(SavePicture(picture, chosen, ops), SaveResult::Saved);
  EXPECT_EQ(channeltest::ReadFile(chosen + ".png"), channeltest::ReadFile(picture));
  EXPECT_TRUE(asked.empty());

  // The same name again: the appended name exists; No leaves it untouched.
  channeltest::TempFolder other;
  const std::string second = other.path() + "4-YU.png";
  WritePicture(second, 2, 2);
  // Refusing the replacement cancels the save.
  EXPECT_EQ(SavePicture(second, chosen, ops), SaveResult::Cancelled);
  EXPECT_EQ(asked, std::vector<std::string>{chosen + ".png"});
  EXPECT_EQ(channeltest::ReadFile(chosen + ".png"), channeltest::ReadFile(picture));
  // Yes replaces it.
  ops.askReplace = [](const std::string&) { return true; };
  EXPECT_EQ(SavePicture(second, chosen, ops), SaveResult::Saved);
  EXPECT_EQ(channeltest::ReadFile(chosen + ".png"), channeltest::ReadFile(second));
}

// An off-screen 32-bit bitmap to paint into.
struct Canvas {
  int w, h;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap;
  Canvas(int width, int height) : w(width), h(height) {
    BITMAPINFO info = {};
    // A negative height makes the bitmap top-down, so row y starts at byte y × w × 4.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
  }
  ~Canvas() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const {
    const auto* p = static_cast<const unsigned char*>(bits) + (y * w + x) * 4;
    // Bytes are stored blue, green, red, then one unused byte.
    return RGB(p[2], p[1], p[0]);
  }
  // For looking at: saved as PNG into ZUNPA_SHOT_DIR when it is set.
  void Shot(const char* name) const {
    const char* dir = std::getenv("ZUNPA_SHOT_DIR");
    if (!dir) return;
    ::Gdiplus::Bitmap b(bitmap, nullptr);
    CLSID png = Encoder(L"image/png");
    b.Save(Wide(std::string(dir) + "\\" + name).c_str(), &png, nullptr);
  }
  void Paint(const PagePainter& painter) {
    // GDI batches drawing; flushing makes the pixels readable through `bits`.
    GdiFlush();
    painter.Paint(dc, {0, 0, w, h});
    GdiFlush();
  }
};

TEST(PagePainter, PaintsThePictureWhereThePageSaysOnWhite) {
  channeltest::TempFolder temp;
  const std::string picture = temp.path() + "1-YU.png";
  WritePicture(picture, 40, 30);
  const std::string page = temp.path() + "1-YU.html";
  channeltest::WriteFile(page, ResultPageText(picture, Done, ""));

  PagePainter painter;
  ASSERT_TRUE(painter.Load(page));
  EXPECT_EQ(painter.Content().picture, picture);
  Canvas canvas(200, 150);
  canvas.Paint(painter);
  // Centred: (80, 60) to (120, 90).
  EXPECT_TRUE(Near(canvas.At(85, 65), RGB(255, 0, 0)));
  EXPECT_TRUE(Near(canvas.At(115, 85), RGB(127, 127, 255))) << "alpha blended on white";
  // These are the pixels just outside the picture: one column left of it, one row above it, and
  // the first row below its exclusive end at 90.
  EXPECT_EQ(canvas.At(79, 65), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(85, 59), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(85, 90), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
  canvas.Shot("result-page.png");

  // The greeting page: at one third of the height, (150 - 30) / 3 = 40.
  channeltest::WriteFile(page, ResultPageText(picture, Initial, ""));
  ASSERT_TRUE(painter.Load(page));
  canvas.Paint(painter);
  EXPECT_TRUE(Near(canvas.At(85, 40), RGB(255, 0, 0)));
  EXPECT_EQ(canvas.At(85, 39), RGB(255, 255, 255));
  // 70 = 40 + 30 is the first row below the picture.
  EXPECT_EQ(canvas.At(85, 70), RGB(255, 255, 255));
}

TEST(PagePainter, TheWaitingPageAnimatesAndShowsItsTip) {
  channeltest::TempFolder temp;
  const std::string picture = std::string(ZUNPA_TEST_DATA) + "/channel/anim.gif";
  const std::string page = temp.path() + "2-YU.html";
  channeltest::WriteFile(page, ResultPageText(picture, Loading, PanelTips()[0]));

  PagePainter painter;
  ASSERT_TRUE(painter.Load(page));
  // The test GIF has two frames, with delays of 100 and 200 ms.
  ASSERT_EQ(painter.FrameCount(), 2u);
  EXPECT_EQ(painter.FrameDelayMs(), 100u);
  Canvas canvas(240, 220);
  canvas.Paint(painter);
  // (240 - 20) / 2 = 110 across, (220 - 10) / 3 = 70 down.
  EXPECT_TRUE(Near(canvas.At(115, 72), RGB(255, 0, 0)));
  painter.NextFrame();
  EXPECT_EQ(painter.FrameDelayMs(), 200u);
  canvas.Paint(painter);
  EXPECT_TRUE(Near(canvas.At(115, 72), RGB(0, 0, 255))) << std::hex << canvas.At(115, 72);
  painter.NextFrame();
  // After the last frame, NextFrame wraps back to frame 0.
  EXPECT_EQ(painter.CurrentFrame(), 0u);

  // The tip: pixels of its colour in its line, none elsewhere.
  int tipPixels = 0, stray = 0;
  for (int y = 0; y < canvas.h; ++y)
    for (int x = 0; x < canvas.w; ++x) {
      COLORREF c = canvas.At(x, y);
      // A pixel counts as green when G exceeds both R and B by more than 20.
      bool green = GetGValue(c) > GetRValue(c) + 20 && GetGValue(c) > GetBValue(c) + 20;
      if (!green) continue;
      // The tip's line covers the 40 rows starting at kTipTop.
      if (y >= kTipTop && y < kTipTop + 40) ++tipPixels;
      else ++stray;
    }
  EXPECT_GT(tipPixels, 30);
  EXPECT_EQ(stray, 0);
  // Just above and to the left of the tip is still background.
  EXPECT_EQ(canvas.At(kTipLeft + 2, kTipTop - 2), RGB(255, 255, 255));
  canvas.Shot("waiting-page.png");
}

TEST(PagePainter, APageWithoutAReadablePictureIsWhite) {
  channeltest::TempFolder temp;
  const std::string page = temp.path() + "3-YU.html";
  // The page names a picture file that does not exist.
  channeltest::WriteFile(page, ResultPageText(temp.path() + "missing.png", Failed, ""));
  PagePainter painter;
  EXPECT_TRUE(painter.Load(page));
  EXPECT_FALSE(painter.HasPicture());
  // A missing page file makes Load fail.
  EXPECT_FALSE(painter.Load(temp.path() + "no-such-page.html"));
  Canvas canvas(50, 50);
  canvas.Paint(painter);
  EXPECT_EQ(canvas.At(25, 25), RGB(255, 255, 255));
}

// Counts the context menus that reach the parent window.
int g_parentContextMenus = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU) ++g_parentContextMenus;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A panel's result page written by the refresh and shown by the page view.
struct ViewHost : WinResultPageHost {
  CWeb_show* view = nullptr;
  int boxes = 0;
  // Each override passes the call to the page view under test.
  int WaitBrowserIdle() override { return ::WaitBrowserIdle(*view); }
  void Navigate(const std::string& page) override { view->Navigate(page); }
  void ShowPageText(const std::string& bytes) override { view->ShowPageText(bytes); }
  // Failure boxes are counted instead of shown.
  void ShowRefreshFailureBox(const std::string&) override { ++boxes; }
  void SetInputText(const std::string&) override {}
};

TEST(PageView, ShowsTheRefreshedPageAnimatesAndShowsNoMenu) {
  WNDCLASSW c = {};
  c.lpfnWndProc = ParentProc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = L"ZunpaTestViewParent";
  RegisterClassW(&c);
  HWND parent = CreateWindowW(L"ZunpaTestViewParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 220, nullptr, nullptr,
                              nullptr, nullptr);
  CWeb_show view;
  ASSERT_TRUE(view.Create(parent, {0, 0, 240, 220}, 1005));
  EXPECT_EQ(GetDlgCtrlID(view.GetSafeHwnd()), 1005);

  channeltest::TempFolder temp;
  // A folder with a Chinese name, with a trailing backslash so that file names can be appended.
  const std::string folder = temp.path() + "图聊\\";
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  PanelPage page;
  page.state = Loading;
  page.tempFolder = folder;
  // Only the middle picture is given; the check below expects the Loading page to show
  // pictures.waiting.
  page.pictures = {"", std::string(ZUNPA_TEST_DATA) + "/channel/anim.gif", ""};
  ViewHost host;
  host.view = &view;
  RefreshResultPage(page, host);
  EXPECT_EQ(host.boxes, 0);
  ASSERT_TRUE(channeltest::FileExists(page.pagePath)) << page.pagePath;
  EXPECT_EQ(channeltest::ReadFile(page.pagePath).substr(0, 6), "<html>");
  EXPECT_EQ(view.Painter().Content().picture, page.pictures.waiting);

  Canvas canvas(240, 220);
  // WM_PRINTCLIENT makes the view paint its client area into the canvas DC.
  SendMessageW(view.GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
  GdiFlush();
  EXPECT_TRUE(Near(canvas.At(115, 72), RGB(255, 0, 0)));
  // The waiting picture animates by itself.
  channeltest::Dispatch(250);
  EXPECT_EQ(view.Painter().CurrentFrame(), 1u);
  SendMessageW(view.GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
  GdiFlush();
  EXPECT_TRUE(Near(canvas.At(115, 72), RGB(0, 0, 255)));

  // A right click gives it the focus and no menu reaches anyone.
  SendMessageW(view.GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
  SendMessageW(view.GetSafeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view.GetSafeHwnd()), MAKELPARAM(10, 10));
  EXPECT_EQ(GetFocus(), view.GetSafeHwnd());
  // The view handles the context menu itself and does not pass it to the parent.
  EXPECT_EQ(g_parentContextMenus, 0);
  DestroyWindow(parent);
  // Destroying the parent destroys the view's window along with it.
  EXPECT_EQ(view.GetSafeHwnd(), nullptr);
}

TEST(PageView, TheDialogFilterTurnsKeysIntoPanelCommands) {
  // Each row gives the message, its wParam, the message being swallowed and whether Ctrl is down,
  // followed by the expected action and the message posted to the panel.
  struct Case {
    UINT message;
    WPARAM wParam;
    UINT swallowed;
    bool ctrl;
    PageViewAction::Kind kind;
    UINT posted;
  };
  // Ctrl+C, S and E and a right click post WM_USER + 7, + 8, + 9 and + 6. The same keys without
  // Ctrl, Return, Escape and a right click while one is being swallowed are all swallowed.
  // SC_CLOSE closes the frame, and anything else passes on.
  const Case cases[] = {
      {WM_RBUTTONDOWN, 0, 0, false, PageViewAction::PostToPanel, WM_USER + 6},
      {WM_RBUTTONDOWN, 0, WM_RBUTTONDOWN, false, PageViewAction::Swallow, 0},  // while a dialog is open
      {WM_KEYDOWN, 'C', 0, true, PageViewAction::PostToPanel, WM_USER + 7},
      {WM_KEYDOWN, 'S', 0, true, PageViewAction::PostToPanel, WM_USER + 8},
      {WM_KEYDOWN, 'E', 0, true, PageViewAction::PostToPanel, WM_USER + 9},
      {WM_KEYDOWN, 'C', 0, false, PageViewAction::Swallow, 0},
      {WM_KEYDOWN, VK_RETURN, 0, false, PageViewAction::Swallow, 0},
      {WM_KEYDOWN, VK_ESCAPE, 0, false, PageViewAction::Swallow, 0},
      {WM_SYSCOMMAND, SC_CLOSE, 0, false, PageViewAction::CloseFrame, 0},
      {WM_LBUTTONDOWN, 0, 0, false, PageViewAction::PassOn, 0},
      {WM_MOUSEMOVE, 0, 0, true, PageViewAction::PassOn, 0},
  };
  for (const Case& c : cases) {
    PageViewAction a = TranslatePageViewMessage(c.message, c.wParam, c.swallowed, c.ctrl);
    EXPECT_EQ(a.kind, c.kind) << std::hex << c.message << " " << c.wParam;
    // Actions other than PostToPanel carry message 0.
    EXPECT_EQ(a.message, c.posted) << std::hex << c.message << " " << c.wParam;
  }
}

}  // namespace
