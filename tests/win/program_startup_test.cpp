// zunpa.exe as a whole: single instance and the records of a first start.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <functional>
#include <memory>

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

// A window titled "Zunpa升级" (the updater's) while the test lives.
struct UpdaterWindow {
  HWND hwnd = nullptr;
  UpdaterWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZunpaTestUpdaterWindow";
    RegisterClassW(&wc);
    hwnd = CreateWindowW(wc.lpszClassName, L"Zunpa\x5347\x7EA7", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                         wc.hInstance, nullptr);
  }
  ~UpdaterWindow() { DestroyWindow(hwnd); }
};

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
  ASSERT_FALSE(wintest::FileExists(wintest::IdentityFile())) << "a first start finds no identity file";
  wintest::Process p = wintest::Start(exe_, "");
  ASSERT_EQ(wintest::CloseMainWindowAndWait(p, 60000), 0);
  CloseHandle(p.process);
  EXPECT_NE(Log().find("------InitConfig 完成"), std::string::npos) << Log();
  CWinApp app;
  app.m_strProfileName = "zunpa";
  app.SetRegistryKey("RUVO");
  EXPECT_EQ(app.GetProfileString("skin", "path"), program_.path() + "skin\\default\\");
  EXPECT_EQ(app.GetProfileString("skin", "style"), "NORMAL");
  std::wstring ini = Wide(wintest::IdentityFile());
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
  wintest::SeenBox seen;
  HANDLE closer = CreateThread(nullptr, 0, wintest::AnswerMessageBox, &seen, 0, nullptr);
  wintest::Process p = wintest::Start(exe_, "");
  EXPECT_EQ(wintest::WaitExit(p, 60000), 0);
  CloseHandle(p.process);
  WaitForSingleObject(closer, 35000);
  DWORD boxSeen = 0;
  GetExitCodeThread(closer, &boxSeen);
  CloseHandle(closer);
  EXPECT_EQ(boxSeen, 1u);
  EXPECT_EQ(seen.text, L"\x52A0\x8F7D\x76AE\x80A4\x5931\x8D25\xFF01");  // 加载皮肤失败！ (its icon: skin_box_test)
  std::string log = Log();
  EXPECT_NE(log.find("------加载皮肤失败  " + program_.path() + "skin\\default\\config.xml"), std::string::npos) << log;
  EXPECT_NE(log.find("------InitConfig 失败,程序退出"), std::string::npos);
}

// An updater that shows its window stops the start after the configuration;
// its mutex alone, or its window alone, does not. A library path that cannot
// be loaded tells from the log whether the start went on to the libraries.
TEST_F(ProgramTest, AnOpenUpdaterWindowEndsTheStart) {
  struct Case {
    bool mutex, window, continues;
  } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    wintest::ProgramFolder program;
    CWinApp profile;
    profile.m_strProfileName = "zunpa";
    profile.SetRegistryKey("RUVO");
    profile.WriteProfileString("bin\\tuliao", "tag", (program.path() + "none\\tag.bin").c_str());
    profile.WriteProfileString("bin\\tuliao", "tem", (program.path() + "none\\tem.bin").c_str());
    HANDLE mutex = c.mutex ? CreateMutexW(nullptr, FALSE, L"zunpaUpdateNew.exe") : nullptr;
    std::unique_ptr<UpdaterWindow> window = c.window ? std::make_unique<UpdaterWindow>() : nullptr;
    wintest::Process p = wintest::Start(program.exe(), "");
    EXPECT_EQ(wintest::CloseMainWindowAndWait(p, 60000), 0);  // a start that goes on shows the bar
    CloseHandle(p.process);
    std::string log = program.Log();
    EXPECT_NE(log.find("------InitConfig 完成"), std::string::npos) << log;
    EXPECT_EQ(log.find("初始化图聊索引失败") != std::string::npos, c.continues)
        << "mutex " << c.mutex << ", window " << c.window << "\n" << log;
    if (mutex) CloseHandle(mutex);
  }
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

// A skin that cannot be drawn (a bar picture missing, a config.xml that is no
// XML) has failed to load: the user is told, the log says why, and the
// program starts with the shipped default skin, which it writes back.
TEST_F(ProgramTest, ASkinThatCannotBeDrawnFallsBackToTheDefaultSkin) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder)> damage;
    const char* why;  // in the log line
  } cases[] = {
      {"bar picture missing",
       [](const std::string& folder) { DeleteFileW(Wide(folder + "bar\\normal.png").c_str()); }, "is missing"},
      {"config.xml garbage", [](const std::string& folder) { wintest::WriteFile(folder + "config.xml", "<config><bar"); },
       "config.xml: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = program_.path() + "skin\\broken\\";
    const std::string exe = ZUNPA_EXE;
    const std::string shipped = exe.substr(0, exe.find_last_of("\\/") + 1) + "skin\\";
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    ASSERT_TRUE(wintest::CopyFolderContents(shipped + "default", program_.path() + "skin\\default"));
    ASSERT_TRUE(wintest::CopyFolderContents(shipped + "peach", folder));
    c.damage(folder);
    CWinApp profile;
    profile.m_strProfileName = "zunpa";
    profile.SetRegistryKey("RUVO");
    profile.WriteProfileString("skin", "path", folder.c_str());
    profile.WriteProfileString("skin", "style", "NORMAL");

    wintest::SeenBox seen;
    HANDLE answer = CreateThread(nullptr, 0, wintest::AnswerMessageBox, &seen, 0, nullptr);
    wintest::Process p = wintest::Start(exe_, "");
    WaitForSingleObject(answer, 35000);
    DWORD boxSeen = 0;
    GetExitCodeThread(answer, &boxSeen);
    CloseHandle(answer);
    EXPECT_EQ(boxSeen, 1u);
    EXPECT_EQ(Narrow(seen.text), "皮肤加载失败：\n" + folder + "\n该皮肤已损坏或不完整，Zunpa已换回默认皮肤。");
    // The bar in the default skin's size (the box before it has the bar's caption and class).
    HWND bar = nullptr;
    EXPECT_TRUE(wintest::WaitFor([&] {
      bar = wintest::WaitForVisibleClass(p.pid, L"#32770", 100, nullptr, "Zunpa");
      RECT r = bar ? wintest::WindowRect(bar) : RECT{};
      return r.right - r.left == 360 && r.bottom - r.top == 60;
    }, 20000)) << Log();
    EXPECT_EQ(profile.GetProfileString("skin", "path"), program_.path() + "skin\\default\\");
    std::string log = Log();
    size_t line = log.find("------加载皮肤失败  " + folder + "config.xml");
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_NE(log.find(c.why, line), std::string::npos) << log;
    EXPECT_EQ(wintest::CloseMainWindowAndWait(p, 20000), 0);
    CloseHandle(p.process);
    DeleteFileW(Wide(program_.path() + "log.txt").c_str());
  }
}

}  // namespace
