// Steps of zunpa.exe's start, run in this process: the install folder, the
// skin failure box and the loading of both tag libraries. They share the
// registry values and the "Zunpa" boxes with the program tests, so they run
// in that group (one at a time).
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <map>

#include "app/globals.h"
#include "app/win/config.h"
#include "app/win/zunpa_app.h"
#include "common/log.h"
#include "skin/skin_layout.h"
#include "support/win_test_support.h"
#include "win/afx.h"

namespace {

TEST(StartSteps, InstallFolderValueWithOrWithoutItsBackslash) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string own = Narrow(self);
  own = own.substr(0, own.rfind('\\') + 1);
  struct Case {
    const wchar_t* value;  // null: no value
    std::string folder;
  } cases[] = {
      {L"C:\\Program Files\\zunpa\\", "C:\\Program Files\\zunpa\\"},
      {L"C:\\Program Files\\zunpa", "C:\\Program Files\\zunpa\\"},
      {L"", own},
      {nullptr, own},
  };
  for (const Case& c : cases) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RUVO", L"zunpaFolder");
    if (c.value)
      RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\RUVO", L"zunpaFolder", REG_SZ, c.value,
                      static_cast<DWORD>((wcslen(c.value) + 1) * sizeof(wchar_t)));
    g_strAppFolder.clear();
    EXPECT_EQ(ReadAppFolder(), c.value && *c.value ? TRUE : FALSE) << c.folder;
    InitPaths();
    EXPECT_EQ(g_strAppFolder, c.folder);
    EXPECT_EQ(g_strLogFile, c.folder + "log.txt");
    EXPECT_EQ(g_strIniFile, wintest::IdentityFile());
  }
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RUVO", L"zunpaFolder");
}

TEST(StartSteps, SkinFailureBoxShowsItsTextWithTheErrorIcon) {
  wintest::TempFolder folder;
  g_strLogFile = folder.path() + "log.txt";
  wintest::SeenBox seen;
  HANDLE reader = CreateThread(nullptr, 0, wintest::AnswerMessageBox, &seen, 0, nullptr);
  EXPECT_FALSE(LoadSkinLayout(folder.path() + "none\\"));
  WaitForSingleObject(reader, 35000);
  CloseHandle(reader);
  EXPECT_EQ(seen.text, L"\x52A0\x8F7D\x76AE\x80A4\x5931\x8D25\xFF01");  // 加载皮肤失败！
  EXPECT_NE(seen.icon, nullptr);
  EXPECT_EQ(seen.icon, LoadIconW(nullptr, MAKEINTRESOURCEW(32513)));  // IDI_ERROR
  EXPECT_NE(wintest::ReadFile(g_strLogFile).find("------加载皮肤失败  " + folder.path() + "none\\config.xml"),
            std::string::npos);
}

// Answers each library load by the folder it names ("chat-..." or "gift-..."):
// "...-ok", "...-bad" (-3 every time) or "...-once" (-1 on the first attempt, then loaded).
std::map<std::string, int> g_attempts;  // by folder
int FakeLoad(taglib::TagIndex&, const std::string& tag, const std::string&) {
  std::string folder = tag.substr(0, tag.rfind('\\'));
  folder = folder.substr(folder.rfind('\\') + 1);
  int attempt = ++g_attempts[folder];
  std::string kind = folder.substr(folder.find('-') + 1);
  if (kind == "bad") return -3;
  if (kind == "once") return attempt == 1 ? -1 : 0;
  return 0;
}

TEST(StartSteps, TagLibraryResultBitsAndTheGiftLibrarysSecondAttempt) {
  wintest::TempFolder folder;
  g_strAppFolder = folder.path();
  g_strLogFile = folder.path() + "log.txt";
  struct Case {
    const char *chat, *gift;  // folders; "" leaves the profile values out
    int bits;
    int giftAttempts;
    const char* logged;  // "" when nothing is logged
  } cases[] = {
      {"ok", "ok", 0, 1, ""},
      {"bad", "ok", 1, 1, "初始化图聊索引失败!错误码:-3"},
      {"ok", "bad", 2, 2, "初始化图礼索引失败!错误码:-3"},
      {"bad", "bad", 3, 2, "初始化图聊索引失败!错误码:-3"},
      {"ok", "once", 0, 2, ""},
      {"ok", "", 2, 0, ""},
      {"", "ok", 1, 1, ""},
  };
  for (const Case& c : cases) {
    CzunpaApp app;
    app.m_strProfileName = "zunpa_start_steps_test";
    app.SetRegistryKey("RUVO");
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa_start_steps_test");
    for (auto [section, name] : {std::pair{"bin\\tuliao", std::string("chat-") + c.chat},
                                 std::pair{"bin\\tuli", std::string("gift-") + c.gift}}) {
      if (name.back() == '-') continue;  // no folder: no profile values
      app.WriteProfileString(section, "tag", (folder.path() + name + "\\tag.bin").c_str());
      app.WriteProfileString(section, "tem", (folder.path() + name + "\\tem.bin").c_str());
    }
    app.m_loadLibrary = FakeLoad;
    g_attempts.clear();
    DeleteFileW(Wide(g_strLogFile).c_str());
    std::string what = std::string(c.chat) + "/" + c.gift;
    EXPECT_EQ(app.InitTagLibraries(), c.bits) << what;
    EXPECT_EQ(g_attempts[std::string("gift-") + c.gift], c.giftAttempts) << what;
    std::string log = wintest::ReadFile(g_strLogFile);
    if (*c.logged)
      EXPECT_NE(log.find(std::string("------") + c.logged), std::string::npos) << what << "\n" << log;
    else
      EXPECT_EQ(log.find("索引失败"), std::string::npos) << what << "\n" << log;
  }
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa_start_steps_test");
}

}  // namespace
