// zunpa.exe as a whole: single instance and the records of a first start.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include "app/globals.h"
#include "common/admin.h"
#include "support/ui_support.h"
#include "win/afx.h"

namespace {

// A window titled "Zunpa" that records the restore request of a second start.
struct FirstInstanceWindow {
  static inline WPARAM wParam = 0;
  static inline LPARAM lParam = 0;
  HWND hwnd = nullptr;

  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 1) wParam = w, lParam = l;
    return DefWindowProcW(h, m, w, l);
  }
  FirstInstanceWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZunpaTestFirstInstance";
    RegisterClassW(&wc);
    hwnd = CreateWindowW(wc.lpszClassName, L"Zunpa", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                         nullptr);
  }
  ~FirstInstanceWindow() { DestroyWindow(hwnd); }
};

// Presses OK on the first message box captioned "Zunpa" (1), or gives up after 30 s (0).
DWORD WINAPI AnswerMessageBox(void*) {
  for (int i = 0; i < 600; ++i) {
    Sleep(50);
    if (HWND box = FindWindowW(L"#32770", L"Zunpa")) {
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return 1;
    }
  }
  return 0;
}

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(IsAdministrator()) << "the tests expect no administrator warning box";
    ASSERT_TRUE(wintest::FileExists(program_.exe()));
  }
  std::string Log() { return program_.Log(); }

  wintest::ProgramFolder program_;
  const std::string& exe_ = program_.exe();
};

TEST_F(ProgramTest, FirstStartWritesProfileIdentityAndLog) {
  wintest::Process p = wintest::Start(exe_, "");
  ASSERT_EQ(wintest::CloseMainWindowAndWait(p, 60000), 0);
  CloseHandle(p.process);
  EXPECT_NE(Log().find("------InitConfig 完成"), std::string::npos) << Log();
  CWinApp app;
  app.m_strProfileName = "zunpa";
  app.SetRegistryKey("RUVO");
  EXPECT_EQ(app.GetProfileString("skin", "path"), program_.path() + "skin\\default\\");
  EXPECT_EQ(app.GetProfileString("skin", "style"), "NORMAL");
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::wstring ini = std::wstring(system) + L"\\ruvo.ini";
  wchar_t value[260] = {};
  GetPrivateProfileStringW(L"zunpa", L"Partner", L"", value, 260, ini.c_str());
  EXPECT_STREQ(value, L"ruvo");
  GetPrivateProfileStringW(L"zunpa", L"UserMacID", L"", value, 260, ini.c_str());
  EXPECT_GT(wcslen(value), 0u);
  EXPECT_TRUE(GetFileAttributesW(ini.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(ProgramTest, MissingSkinEndsTheStartWithItsLogLine) {
  DeleteFileW(Wide(program_.path() + "skin\\default\\config.xml").c_str());
  // The failure box would wait for the user: answer it from a helper thread.
  HANDLE closer = CreateThread(nullptr, 0, AnswerMessageBox, nullptr, 0, nullptr);
  wintest::Process p = wintest::Start(exe_, "");
  EXPECT_EQ(wintest::WaitExit(p, 60000), 0);
  CloseHandle(p.process);
  WaitForSingleObject(closer, 35000);
  DWORD boxSeen = 0;
  GetExitCodeThread(closer, &boxSeen);
  CloseHandle(closer);
  EXPECT_EQ(boxSeen, 1u);
  std::string log = Log();
  EXPECT_NE(log.find("------加载皮肤失败  " + program_.path() + "skin\\default\\config.xml"), std::string::npos) << log;
  EXPECT_NE(log.find("------InitConfig 失败,程序退出"), std::string::npos);
}

TEST_F(ProgramTest, SecondStartRestoresTheFirstInstance) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"zunpa.exe");
  FirstInstanceWindow first;
  wintest::Process p = wintest::Start(exe_, "");
  EXPECT_EQ(wintest::WaitExit(p, 60000), 0);
  CloseHandle(p.process);
  EXPECT_EQ(FirstInstanceWindow::wParam, 128u);
  EXPECT_EQ(FirstInstanceWindow::lParam, WM_LBUTTONDBLCLK);
  EXPECT_EQ(Log(), "");  // it exits before it configures anything
  CloseHandle(mutex);
}

TEST_F(ProgramTest, SecondStartWithoutWindowExitsSilently) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"zunpa.exe");
  wintest::Process p = wintest::Start(exe_, "");
  EXPECT_EQ(wintest::WaitExit(p, 60000), 0);
  CloseHandle(p.process);
  EXPECT_EQ(Log(), "");
  CloseHandle(mutex);
}

}  // namespace
