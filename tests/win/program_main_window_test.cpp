// The main window inside the test process: re-skinning and the layer's message routes.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "support/ui_support.h"
#include "win/afx.h"

namespace {

std::string DistFolder() {
  std::string exe = ZUNPA_EXE;
  return exe.substr(0, exe.find_last_of("\\/") + 1);
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    g_pfnUpdateLayeredWindow =
        reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
    g_bOwnDraw = false;
    g_bSilent = false;
    g_strUserFace = DistFolder() + "image\\face.png";
    UseSkin("default");
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }
  void UseSkin(const char* name) {
    g_strSkinFolder = DistFolder() + "skin\\" + name + "\\";
    ASSERT_TRUE(LoadLayoutFile(SkinReader(), g_strSkinFolder));
  }
  ULONG_PTR token_ = 0;
};

TEST_F(MainWindowTest, ReskinChangesSizeAndLookAndKeepsTheDockedCorner) {
  CzunpaDlg bar;
  ASSERT_TRUE(bar.Create());
  RECT before = bar.GetWindowRect();
  EXPECT_EQ(before.right - before.left, 360);
  EXPECT_EQ(before.bottom - before.top, 60);
  POINT middle = {before.left + 180, before.top + 52};
  COLORREF blue = 0;
  ASSERT_TRUE(wintest::WaitFor([&] {
    blue = wintest::ScreenPixel(middle.x, middle.y);
    return GetBValue(blue) > GetRValue(blue) + 40;
  }, 5000)) << std::hex << blue;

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
  EXPECT_EQ(CWnd::FromHandle(button), &control);
  parent.ShowWindow(SW_SHOWNOACTIVATE);
  UpdateWindow(parent.m_hWnd);
  EXPECT_TRUE(wintest::WaitFor([&] { return control.drawn > 0; }, 3000));
  parent.DestroyWindow();
  EXPECT_EQ(control.m_hWnd, nullptr);  // detached with the window
}

}  // namespace
