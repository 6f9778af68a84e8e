// The picture hotkey in the real program, as a user meets it under Wine: a
// sentence typed in a stand-in chat window, Ctrl+Q pressed, and the picture
// pasted back in its place. What happened is read from the stand-in
// messenger's record (selections, copies, pastes with the clipboard formats
// present at that moment) and from the stand-in service's request log.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "mainwnd/bar_layout.h"
#include "messenger.h"
#include "support/ui_support.h"
#include "win/afx.h"

using imtest::Messenger;

namespace {

const wchar_t kSentence[] = L"今天好累";
const char kRequest[] = "/TextBlender?t=%E4%BB%8A%E5%A4%A9%E5%A5%BD%E7%B4%AF";

std::string DistFolder() {
  std::string exe = ZUNPA_EXE;
  return exe.substr(0, exe.find_last_of("\\/") + 1);
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The channel panel of the program once it shows (its input box is 1006).
HWND VisiblePanel(DWORD pid) { return wintest::VisibleWindowWithItem(pid, 1006); }

class PictureHotkeyTest : public testing::Test {
 protected:
  void SetUp() override {
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
    CWinApp profile;
    profile.m_strProfileName = "zunpa";
    profile.SetRegistryKey("RUVO");
    profile.WriteProfileString("skin", "style", "NORMAL");
    const std::string bin = DistFolder() + "bin\\GT\\";
    profile.WriteProfileString("bin\\tuliao", "tag", (bin + "tag.bin").c_str());
    profile.WriteProfileString("bin\\tuliao", "tem", (bin + "tem.bin").c_str());
    CXmlReader reader;
    ASSERT_TRUE(reader.LoadFile(program_.path() + "skin\\default\\config.xml"));
    ReadBarSkin(reader, program_.path() + "skin\\default\\", false, bar_);
  }
  void TearDown() override {
    if (p_.process) {
      wintest::CloseMainWindowAndWait(p_, 10000);
      CloseHandle(p_.process);
    }
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa");
  }
  HWND StartProgram(int port) {
    SetEnvironmentVariableW(L"ZUNPA_SERVICE_ADDRESS", Wide("http://127.0.0.1:" + std::to_string(port) + "/").c_str());
    p_ = wintest::Start(program_.exe(), "");
    HWND bar = wintest::WaitForWindow(p_.pid, L"#32770", "Zunpa", 30000);
    wintest::WaitFor([&] { return bar && IsWindowVisible(bar); }, 10000);
    return bar;
  }

  wintest::ProgramFolder program_{true};
  BarSkin bar_;
  wintest::Process p_;
};

TEST_F(PictureHotkeyTest, CtrlQTurnsTheChatSentenceIntoItsPictureInEachKindOfChatWindow) {
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  struct Case {
    const wchar_t* process;
    int kind;
    const wchar_t* title;   // empty: the stand-in's usual title of its kind
    const char* selection;  // the sentence left selected for the paste to replace
    const char* paste;      // how the paste arrives
  } cases[] = {
      {L"qq.exe", 1, L"", "EM_SETSEL 0 4", "paste-key "},
      {L"tm.exe", 1, L"同事群", "EM_SETSEL 0 4", "paste-key "},
      {L"qq.exe", 2, L"", "selection 0 4", "paste-key "},
      {L"qq.exe", 3, L"", "selection 0 4", "WM_PASTE "},
      {L"RTX.exe", 4, L"", "EM_SETSEL 0 8", "WM_PASTE "},  // byte positions
  };
  int requests = Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest);  // the stand-in serves the other tests too
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.process) + " kind " + std::to_string(c.kind));
    Messenger m(c.process, c.kind, kSentence, c.title);
    ASSERT_TRUE(m.Top());
    m.BringToFront();
    wintest::PressKeys({VK_CONTROL, 'Q'});
    std::string record;
    bool pasted = wintest::WaitFor([&] { return (record = m.Record()).find(c.paste) != std::string::npos; }, 30000);
    ASSERT_TRUE(pasted) << record << program_.Log();
    const size_t paste = record.find(c.paste);
    const std::string formats = record.substr(paste, record.find('\n', paste) - paste);
    EXPECT_NE(formats.find("HTML Format"), std::string::npos) << formats;
    EXPECT_NE(formats.find("PNG"), std::string::npos) << formats;
    const size_t selected = record.rfind(c.selection, paste);
    EXPECT_NE(selected, std::string::npos) << record;
    EXPECT_EQ(Count(record, c.paste), 1) << record;
    EXPECT_EQ(Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest), ++requests);
  }
  // The picture chat window opened for the first press and shows the sentence.
  HWND panel = VisiblePanel(p_.pid);
  ASSERT_TRUE(panel);
  EXPECT_EQ(wintest::WindowText(GetDlgItem(panel, 1006)), Narrow(kSentence));
}

TEST_F(PictureHotkeyTest, SecondPressWhileBusyDoesNothing) {
  HWND bar = StartProgram(ZUNPA_STANDIN_SLOW_PORT);  // answers after 3 s
  ASSERT_TRUE(bar);
  Messenger m(L"qq.exe", 1, kSentence);
  ASSERT_TRUE(m.Top());
  m.BringToFront();
  wintest::PressKeys({VK_CONTROL, 'Q'});
  ASSERT_TRUE(wintest::WaitFor([&] { return wintest::ReadFile(ZUNPA_STANDIN_SLOW_LOG).find(kRequest) != std::string::npos; },
                               10000));
  // While the request runs the program answers, but a second press in the chat window does not touch it.
  const std::string before = m.Record();
  m.BringToFront();
  wintest::PressKeys({VK_CONTROL, 'Q'});
  ASSERT_TRUE(wintest::WaitFor([&] { return m.Record().find("paste-key ") != std::string::npos; }, 30000)) << m.Record();
  Sleep(4000);  // a second request would have ended by now
  const std::string record = m.Record();
  EXPECT_EQ(Count(record, "WM_COPY"), Count(before, "WM_COPY")) << record;
  EXPECT_EQ(Count(record, "paste-key "), 1) << record;
  EXPECT_EQ(Count(wintest::ReadFile(ZUNPA_STANDIN_SLOW_LOG), kRequest), 1);
}

TEST_F(PictureHotkeyTest, NothingHappensWithoutAChatWindowOrASentence) {
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  const int before = Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest);
  std::string seen;
  {  // a messenger's window that is no chat
    Messenger m(L"qq.exe", 1, kSentence, L"系统设置");
    ASSERT_TRUE(m.Top());
    m.BringToFront();
    wintest::PressKeys({VK_CONTROL, 'Q'});
    Sleep(1500);
    EXPECT_EQ(m.Record().find("WM_COPY"), std::string::npos) << m.Record();
    seen += m.Record();
  }
  {  // a chat window whose input holds only blanks: trimmed to nothing, the panel's prompt stays and is refused
    Messenger m(L"qq.exe", 1, L"   ");
    ASSERT_TRUE(m.Top());
    m.BringToFront();
    wintest::PressKeys({VK_CONTROL, 'Q'});
    HWND box = wintest::WaitForMessageBox("Zunpa", 10000, bar);
    ASSERT_TRUE(box);
    EXPECT_EQ(wintest::MessageBoxText(box), "需要在输入框写一句话哦！");
    EXPECT_TRUE(wintest::PressMessageBoxButton(box, IDOK));
    Sleep(500);
    EXPECT_EQ(m.Record().find("paste-key "), std::string::npos) << m.Record();
    seen += m.Record();
  }
  EXPECT_EQ(Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest), before);
  // The hotkey still works afterwards (the busy flag was cleared).
  Messenger m(L"qq.exe", 1, kSentence);
  ASSERT_TRUE(m.Top());
  m.BringToFront();
  wintest::PressKeys({VK_CONTROL, 'Q'});
  EXPECT_TRUE(wintest::WaitFor([&] { return m.Record().find("paste-key ") != std::string::npos; }, 30000))
      << m.Record() << seen << program_.Log();
}

TEST_F(PictureHotkeyTest, SavedChordTakesThePlaceOfCtrlQ) {
  CWinApp profile;  // as the settings dialog saves Ctrl+Alt+P for pictures
  profile.m_strProfileName = "zunpa";
  profile.SetRegistryKey("RUVO");
  for (auto [name, value] : {std::pair{"MainKey1", int{MOD_CONTROL}}, std::pair{"MainKey2", int{'W'}},
                             std::pair{"QQKey1", int{MOD_CONTROL | MOD_ALT}}, std::pair{"QQKey2", int{'P'}}})
    profile.WriteProfileInt("config", name, value);
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  Messenger m(L"qq.exe", 1, kSentence);
  ASSERT_TRUE(m.Top());
  m.BringToFront();
  wintest::PressKeys({VK_CONTROL, 'Q'});
  Sleep(1500);
  EXPECT_EQ(m.Record().find("WM_COPY"), std::string::npos) << m.Record();
  wintest::PressKeys({VK_CONTROL, VK_MENU, 'P'});
  EXPECT_TRUE(wintest::WaitFor([&] { return m.Record().find("paste-key ") != std::string::npos; }, 30000)) << m.Record();
}

TEST_F(PictureHotkeyTest, PanelCopyButtonPastesIntoTheTopmostChatWindow) {
  Messenger m(L"qq.exe", 1, L"你好");
  ASSERT_TRUE(m.Top());
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  const SrcDst& chat = bar_.yu;
  wintest::ClickAt(bar, (chat.dst.left + chat.dst.right) / 2, (chat.dst.top + chat.dst.bottom) / 2);
  HWND panel = nullptr;
  ASSERT_TRUE(wintest::WaitFor([&] { return (panel = VisiblePanel(p_.pid)) != nullptr; }, 10000));
  HWND input = GetDlgItem(panel, 1006);
  RECT r;
  GetClientRect(input, &r);
  wintest::ClickAt(input, r.right / 2, r.bottom / 2);
  SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  wintest::TypeText(Narrow(kSentence));
  wintest::PressKey(VK_RETURN);
  HWND copy = GetDlgItem(panel, 1007);
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowVisible(copy) && IsWindowEnabled(copy); }, 30000));
  GetClientRect(copy, &r);
  wintest::ClickAt(copy, r.right / 2, r.bottom / 2);
  ASSERT_TRUE(wintest::ConfirmCopySettings(p_.pid, false)) << "the first copy's reminder";
  std::string record;
  wintest::WaitFor([&] { return (record = m.Record()).find("paste-key ") != std::string::npos; }, 30000);
  const size_t paste = record.find("paste-key ");
  ASSERT_NE(paste, std::string::npos) << record;
  EXPECT_NE(record.find("HTML Format", paste), std::string::npos) << record;
  EXPECT_NE(record.find("PNG", paste), std::string::npos) << record;
}

}  // namespace
