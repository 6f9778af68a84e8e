// The main window inside the test process: re-skinning and the layer's message routes.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include "app/globals.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "skin/win/zunpa_controls.h"
#include "support/ui_support.h"
#include "win/afx.h"

namespace {

// Cuts the file name off ZUNPA_EXE and keeps the trailing separator, either slash kind, so
// "skin\\" or "image\\" can be appended directly. Without any separator, npos + 1 wraps to 0 and
// the result is empty.
std::string DistFolder() {
  std::string exe = ZUNPA_EXE;
  return exe.substr(0, exe.find_last_of("\\/") + 1);
}

// SetUp sets every global the main window reads (the layered-window function, the draw and silent
// flags, the face picture and the skin folder) before any test creates a window. It also starts
// GDI+, which TearDown shuts down with the same token.
class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // A profile of its own, with hotkeys that no zunpa.exe started by other
    // tests holds at the same time.
    app_.m_strProfileName = "zunpa-window-test";
    app_.SetRegistryKey("RUVO");
    app_.WriteProfileInt("config", "MainKey1", MOD_CONTROL | MOD_ALT | MOD_SHIFT);
    app_.WriteProfileInt("config", "MainKey2", VK_F11);
    app_.WriteProfileInt("config", "QQKey1", MOD_CONTROL | MOD_ALT | MOD_SHIFT);
    app_.WriteProfileInt("config", "QQKey2", VK_F12);
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // The function is looked up at run time. The cast goes through void* because FARPROC does not
    // convert straight to UpdateLayeredWindowFn.
    g_pfnUpdateLayeredWindow =
        reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
    g_bOwnDraw = false;
    g_bSilent = false;
    g_strUserFace = DistFolder() + "image\\face.png";
    UseSkin("default");
  }
  void TearDown() override {
    Gdiplus::GdiplusShutdown(token_);
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa-window-test");
  }
  // Points g_strSkinFolder at a shipped skin and loads its layout. A bar that already exists only
  // takes up the new layout when it gets WM_ZUNPA_RESKIN.
  void UseSkin(const char* name) {
    g_strSkinFolder = DistFolder() + "skin\\" + name + "\\";
    ASSERT_TRUE(LoadLayoutFile(SkinReader(), g_strSkinFolder));
  }
  CWinApp app_;
  ULONG_PTR token_ = 0;
};

TEST_F(MainWindowTest, ReskinChangesSizeAndLookAndKeepsTheDockedCorner) {
  CzunpaDlg bar;
  ASSERT_TRUE(bar.Create());
  RECT before = bar.GetWindowRect();
  EXPECT_EQ(before.right - before.left, 360);
  EXPECT_EQ(before.bottom - before.top, 60);
  // x is half of the 360-pixel width and y is 52 of the 60 rows, a point near the bar's lower edge
  // that the default skin paints blue.
  POINT middle = {before.left + 180, before.top + 52};
  COLORREF blue = 0;
  ASSERT_TRUE(wintest::WaitFor([&] {
    blue = wintest::ScreenPixel(middle.x, middle.y);
    // Counts as blue only when blue exceeds red by more than 40, so a grey or white pixel does not
    // pass.
    return GetBValue(blue) > GetRValue(blue) + 40;
  }, 5000)) << std::hex << blue;

  // The layout must be loaded before the message is sent, because the reskin reads the layout from
  // g_strSkinFolder.
  UseSkin("peach");
  bar.SendMessage(WM_ZUNPA_RESKIN);
  RECT after = bar.GetWindowRect();
  EXPECT_EQ(after.right - after.left, 400);
  EXPECT_EQ(after.bottom - after.top, 66);
  EXPECT_EQ(after.left, before.left);  // both skins dock at (offx 0, offyrich 12)
  EXPECT_EQ(after.top, before.top);
  COLORREF pink = 0;
  EXPECT_TRUE(wintest::WaitFor([&] {
    pink = wintest::ScreenPixel(middle.x, middle.y);
    return GetRValue(pink) > GetBValue(pink);
  }, 5000)) << std::hex << pink;
  bar.DestroyWindow();
}

// The layer: an unhandled notification reaches the control that sent it.
class ReflectingButton : public CWnd {
 public:
  int drawn = 0;
  // Claims only WM_DRAWITEM: it counts the message and answers TRUE. Any other message returns
  // false so that normal handling goes on.
  bool OnReflect(WndEvent& e) override {
    if (e.message != WM_DRAWITEM) return false;
    ++drawn;
    e.result = TRUE;
    return true;
  }
};

TEST_F(MainWindowTest, OwnerDrawnControlDrawsItselfThroughReflection) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, "parent", WS_POPUP, {0, 0, 100, 100}, nullptr));
  HWND button = CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 50, 20, parent.m_hWnd,
                              reinterpret_cast<HMENU>(7), GetModuleHandleW(nullptr), nullptr);
  ReflectingButton control;
  ASSERT_TRUE(control.SubclassWindow(button));
  // Subclassing registers the object, so the handle maps back to this ReflectingButton.
  EXPECT_EQ(CWnd::FromHandle(button), &control);
  parent.ShowWindow(SW_SHOWNOACTIVATE);
  UpdateWindow(parent.m_hWnd);
  EXPECT_TRUE(wintest::WaitFor([&] { return control.drawn > 0; }, 3000));
  parent.DestroyWindow();
  EXPECT_EQ(control.m_hWnd, nullptr);  // detached with the window
}

// Presses OK on every message box captioned `caption` for `ms`; counts them.
struct BoxAnswerer {
  std::wstring caption;
  DWORD ms;
  LONG answered = 0;
  // Polls every 20 ms until ms has passed (4000 ms gives about 200 polls). It answers any visible
  // box with that caption through IDOK. The counter is incremented atomically because the test
  // thread reads it.
  static DWORD WINAPI Run(void* self) {
    auto* a = static_cast<BoxAnswerer*>(self);
    for (DWORD waited = 0; waited < a->ms; waited += 20) {
      if (HWND box = FindWindowW(L"#32770", a->caption.c_str()); box && IsWindowVisible(box)) {
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        InterlockedIncrement(&a->answered);
      }
      Sleep(20);
    }
    return 0;
  }
};

TEST_F(MainWindowTest, InputBoxKeepsItsLimitAndWarnsOnce) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, "parent", WS_POPUP, {0, 0, 300, 60}, nullptr));
  HWND edit = CreateWindowW(L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, 0, 0, 280, 24,
                            parent.m_hWnd, reinterpret_cast<HMENU>(1001), GetModuleHandleW(nullptr), nullptr);
  CzunpaEdit box;
  ASSERT_TRUE(box.SubclassWindow(edit));
  box.m_nLimit = 10;
  // With at = -1, EM_SETSEL only drops the selection, so the caret stays at the end where the last
  // character went.
  auto type = [&](int at, wchar_t c) {
    box.SendMessage(EM_SETSEL, at, at);
    box.SendMessage(WM_CHAR, c, 1);
  };
  // The warning box is modal and would hold up the WM_CHAR send. This thread answers it in
  // parallel for four seconds.
  BoxAnswerer answerer{L"友情提示", 4000};
  HANDLE thread = CreateThread(nullptr, 0, BoxAnswerer::Run, &answerer, 0, nullptr);
  for (wchar_t c : std::wstring(L"0123456789")) type(-1, c);
  EXPECT_EQ(box.GetWindowText(), "0123456789");
  type(-1, L'x');  // an eleventh at the end: cut to ten, warned
  EXPECT_EQ(box.GetWindowText(), "0123456789");
  type(3, L'y');   // in the middle: the previous text comes back, no second warning
  EXPECT_EQ(box.GetWindowText(), "0123456789");
  box.SetWindowText("");
  std::wstring twenty;
  for (int i = 0; i < 20; ++i) twenty += L'\u4f60';
  // Twenty copies of one CJK character are inserted at once, twice the limit of ten.
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(twenty.c_str()));  // a paste: the first ten stay
  EXPECT_EQ(GetWindowTextLengthW(edit), 10);
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  // Exactly one warning across all the overflowing inputs: the eleventh character, the middle
  // insert and the paste.
  EXPECT_EQ(answerer.answered, 1);

  // WM_USER+5 (start, end) selects a range; (0, 0) only gives the focus.
  parent.ShowWindow(SW_SHOW);
  // Selects characters 2 to 5 of the ten in the box.
  box.SendMessage(WM_ZUNPA_SELECT_TEXT, 2, 5);
  DWORD start = 0, end = 0;
  box.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 5u);
  // The parent was shown just before, so the box can take the focus.
  EXPECT_EQ(GetFocus(), edit);
  parent.DestroyWindow();
}

}  // namespace
