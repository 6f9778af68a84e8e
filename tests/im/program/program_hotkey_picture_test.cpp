// The picture hotkey in the real program, as a user meets it under Wine: a
// sentence typed in a stand-in chat window, Ctrl+Q pressed, and the picture
// pasted back in its place. What happened is read from the stand-in
// messenger's record (selections, copies, pastes with the clipboard formats
// present at that moment) and from the stand-in service's request log.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <functional>
#include <string>

#include "mainwnd/bar_layout.h"
#include "messenger.h"
#include "service/http.h"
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

// Brings the stand-in chat window to the foreground; fails with the window that has it.
::testing::AssertionResult InFront(const Messenger& m) {
  if (m.BringToFront()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the chat window did not come to the front; "
                                       << wintest::ForegroundReport();
}

// The chat window to the front and the picture hotkey pressed there.
::testing::AssertionResult PressPictureHotkey(const Messenger& m) {
  if (!m.Top()) return ::testing::AssertionFailure() << "the stand-in chat window did not come";
  ::testing::AssertionResult front = InFront(m);
  if (front) wintest::PressKeys({VK_CONTROL, 'Q'});
  return front;
}

// The chat input received a picture by the paste key within 30 s.
::testing::AssertionResult Pasted(const Messenger& m) {
  std::string record;
  if (wintest::WaitFor([&] { return (record = m.Record()).find("paste-key ") != std::string::npos; }, 30000))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no paste; the chat input received:\n" << record;
}

// The lines of the record that start with `prefix`, in order, before `end` (npos: all).
std::string LinesStarting(const std::string& record, const std::string& prefix, size_t end = std::string::npos) {
  std::string lines;
  for (size_t at = 0; at < record.size() && at < end;) {
    size_t eol = record.find('\n', at);
    if (eol == std::string::npos) eol = record.size();
    if (record.compare(at, prefix.size(), prefix) == 0) lines += record.substr(at, eol - at) + "\n";
    at = eol + 1;
  }
  return lines;
}

// Text and a format of our own on the clipboard, as a user's copy leaves them.
const wchar_t kUserText[] = L"用户复制的文字";
UINT UserFormat() { return RegisterClipboardFormatW(L"ZunpaTestUserFormat"); }

void PutUserClipboard() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  auto put = [](UINT format, const void* bytes, size_t size) {
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(data), bytes, size);
    GlobalUnlock(data);
    SetClipboardData(format, data);
  };
  put(CF_UNICODETEXT, kUserText, sizeof kUserText);
  put(UserFormat(), "private bytes", 14);
  CloseClipboard();
}

// What the clipboard holds now: its text and our own format's bytes.
std::string ClipboardNow() {
  if (!OpenClipboard(nullptr)) return "(busy)";
  std::string seen;
  if (HANDLE text = GetClipboardData(CF_UNICODETEXT)) {
    seen += Narrow(static_cast<const wchar_t*>(GlobalLock(text)));
    GlobalUnlock(text);
  }
  seen += "|";
  if (HANDLE own = GetClipboardData(UserFormat())) {
    seen += static_cast<const char*>(GlobalLock(own));
    GlobalUnlock(own);
  }
  CloseClipboard();
  return seen;
}
const std::string kUserClipboard = Narrow(kUserText) + "|private bytes";

// Switches a behaviour of a stand-in (/control?...).
void ControlStandin(int port, const std::string& query) {
  static wintest::TempFolder folder;
  std::string error, file = folder.path() + "control.txt";
  ASSERT_TRUE(DownloadToFile("http://127.0.0.1:" + std::to_string(port) + "/control?" + query, file, 5000, error))
      << error;
}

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
    // One request per press: these tests count them (the strip's candidates are tested with the channel).
    profile.WriteProfileInt("config", "candidates", 0);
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
    ASSERT_TRUE(PressPictureHotkey(m));
    std::string record;
    bool pasted = wintest::WaitFor([&] { return (record = m.Record()).find(c.paste) != std::string::npos; }, 30000);
    ASSERT_TRUE(pasted) << record << program_.Log() << "\n" << wintest::ForegroundReport();
    const size_t paste = record.find(c.paste);
    const std::string formats = record.substr(paste, record.find('\n', paste) - paste);
    EXPECT_NE(formats.find("HTML Format"), std::string::npos) << formats;
    EXPECT_NE(formats.find("PNG"), std::string::npos) << formats;
    const size_t selected = record.rfind(c.selection, paste);
    EXPECT_NE(selected, std::string::npos) << record;
    if (c.kind == 2 || c.kind == 3) {  // windowless: all selected, the right arrow, then all selected again
      EXPECT_EQ(LinesStarting(record, "selection ", paste), "selection 0 4\nselection 4 4\nselection 0 4\n") << record;
    }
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
  const int served = Count(wintest::ReadFile(ZUNPA_STANDIN_SLOW_LOG), kRequest);  // by earlier tests
  ASSERT_TRUE(PressPictureHotkey(m));
  ASSERT_TRUE(wintest::WaitFor([&] { return Count(wintest::ReadFile(ZUNPA_STANDIN_SLOW_LOG), kRequest) > served; },
                               10000));
  // While the request runs the program answers, but a second press in the chat window does not touch it.
  const std::string before = m.Record();
  ASSERT_TRUE(PressPictureHotkey(m));
  ASSERT_TRUE(Pasted(m));
  Sleep(4000);  // a second request would have ended by now
  const std::string record = m.Record();
  EXPECT_EQ(Count(record, "WM_COPY"), Count(before, "WM_COPY")) << record;
  EXPECT_EQ(Count(record, "paste-key "), 1) << record;
  EXPECT_EQ(Count(wintest::ReadFile(ZUNPA_STANDIN_SLOW_LOG), kRequest), served + 1);
}

TEST_F(PictureHotkeyTest, NothingHappensWithoutAChatWindowOrASentence) {
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  const int before = Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest);
  std::string seen;
  {  // a messenger's window that is no chat
    Messenger m(L"qq.exe", 1, kSentence, L"系统设置");
    ASSERT_TRUE(PressPictureHotkey(m));
    Sleep(1500);
    EXPECT_EQ(m.Record().find("WM_COPY"), std::string::npos) << m.Record();
    seen += m.Record();
  }
  {  // a chat window of a messenger that is another window's pop-up
    SetEnvironmentVariableW(L"FAKE_MESSENGER_OWNED", L"1");
    Messenger m(L"qq.exe", 1, kSentence);
    SetEnvironmentVariableW(L"FAKE_MESSENGER_OWNED", nullptr);
    ASSERT_TRUE(m.Top());
    ASSERT_NE(GetWindow(m.Top(), GW_OWNER), nullptr);
    ASSERT_TRUE(PressPictureHotkey(m));
    Sleep(1500);
    EXPECT_EQ(m.Record().find("WM_COPY"), std::string::npos) << m.Record();
    seen += m.Record();
  }
  for (int kind : {1, 2}) {  // chat inputs of blanks only: trimmed to nothing, nothing is asked for or shown
    SCOPED_TRACE(kind);
    Messenger m(L"qq.exe", kind, L"   ");
    ASSERT_TRUE(PressPictureHotkey(m));
    m.RecordOnce(kind == 1 ? "EM_SETSEL" : "selection ");
    EXPECT_FALSE(wintest::WaitForMessageBox("Zunpa", 1500, bar)) << "a blank capture shows no box";
    EXPECT_EQ(m.Record().find("paste-key "), std::string::npos) << m.Record();
    seen += m.Record();
  }
  EXPECT_EQ(Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest), before);
  // The hotkey still works afterwards (the busy flag was cleared).
  Messenger m(L"qq.exe", 1, kSentence);
  ASSERT_TRUE(PressPictureHotkey(m));
  ASSERT_TRUE(Pasted(m));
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
  ASSERT_TRUE(PressPictureHotkey(m));
  Sleep(1500);
  EXPECT_EQ(m.Record().find("WM_COPY"), std::string::npos) << m.Record();
  wintest::PressKeys({VK_CONTROL, VK_MENU, 'P'});
  EXPECT_TRUE(Pasted(m));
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
  ASSERT_TRUE(wintest::ConfirmCopySettings(p_.pid, true)) << "the first copy's reminder, switched off";
  std::string record;
  wintest::WaitFor([&] { return (record = m.Record()).find("paste-key ") != std::string::npos; }, 30000);
  const size_t paste = record.find("paste-key ");
  ASSERT_NE(paste, std::string::npos) << record;
  EXPECT_NE(record.find("HTML Format", paste), std::string::npos) << record;
  EXPECT_NE(record.find("PNG", paste), std::string::npos) << record;

  // A double click on the button is one press: one more paste.
  ASSERT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(copy) != FALSE; }, 5000));
  wintest::DoubleClickAt(copy, r.right / 2, r.bottom / 2);
  wintest::WaitFor([&] { return Count(m.Record(), "paste-key ") >= 2; }, 10000);
  Sleep(3000);  // a further paste would have come by now
  EXPECT_EQ(Count(m.Record(), "paste-key "), 2) << m.Record();
}

// After one picture the panel's input box holds its sentence: a later press
// on blanks must not send it again and paste its picture over the selection.
TEST_F(PictureHotkeyTest, BlanksAfterASuccessfulPressPasteNothing) {
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  {
    Messenger m(L"qq.exe", 1, kSentence);
    ASSERT_TRUE(PressPictureHotkey(m));
    ASSERT_TRUE(Pasted(m));
  }
  HWND panel = VisiblePanel(p_.pid);
  ASSERT_TRUE(panel);
  ASSERT_EQ(wintest::WindowText(GetDlgItem(panel, 1006)), Narrow(kSentence));
  const int before = Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest);
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    Messenger m(L"qq.exe", kind, L"   ");
    ASSERT_TRUE(PressPictureHotkey(m));
    m.RecordOnce(kind == 1 ? "EM_SETSEL" : "selection ");
    Sleep(2000);  // a request and its paste would have come by now
    EXPECT_EQ(m.Record().find("paste-key "), std::string::npos) << m.Record();
  }
  EXPECT_EQ(Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest), before);
}

// Taking the sentence and copying the picture use the clipboard: when no
// picture is pasted, what the user had copied (every format) is back.
TEST_F(PictureHotkeyTest, TheUsersClipboardComesBackWhenNoPictureIsPasted) {
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  struct Case {
    const char* name;
    const wchar_t* sentence;
    bool refused;  // the service answers with an error page
  } cases[] = {{"blanks", L"   ", false}, {"service refuses", kSentence, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refused) ControlStandin(ZUNPA_STANDIN_PORT, "html=1");
    Messenger m(L"qq.exe", 1, c.sentence);
    ASSERT_TRUE(m.Top());
    PutUserClipboard();
    ASSERT_EQ(ClipboardNow(), kUserClipboard);
    ASSERT_TRUE(PressPictureHotkey(m));
    ASSERT_NE(m.RecordOnce("WM_COPY").find("WM_COPY"), std::string::npos) << "the sentence was taken";
    std::string seen;
    EXPECT_TRUE(wintest::WaitFor([&] { return (seen = ClipboardNow()) == kUserClipboard; }, 10000))
        << seen << "\n" << program_.Log();
    Sleep(1000);
    EXPECT_EQ(ClipboardNow(), kUserClipboard) << "and stays";
    EXPECT_EQ(m.Record().find("paste-key "), std::string::npos) << m.Record();
    if (c.refused) ControlStandin(ZUNPA_STANDIN_PORT, "html=0");
  }
  // A pasted picture stays on the clipboard.
  Messenger m(L"qq.exe", 1, kSentence);
  ASSERT_TRUE(m.Top());
  PutUserClipboard();
  ASSERT_TRUE(PressPictureHotkey(m));
  ASSERT_TRUE(Pasted(m));
  Sleep(500);
  EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(L"HTML Format")));
}

// A messenger whose window does not answer (here for 8 s on WM_COPY) counts
// as no chat window after a second; Zunpa goes on answering the user.
TEST_F(PictureHotkeyTest, AMessengerThatDoesNotAnswerLeavesZunpaResponsive) {
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  const int before = Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest);
  SetEnvironmentVariableW(L"FAKE_MESSENGER_HANG_MS", L"8000");
  Messenger m(L"qq.exe", 1, kSentence);
  SetEnvironmentVariableW(L"FAKE_MESSENGER_HANG_MS", nullptr);
  ASSERT_TRUE(PressPictureHotkey(m));
  ASSERT_NE(m.RecordOnce("WM_COPY").find("WM_COPY"), std::string::npos) << m.Record();
  const ULONGLONG pressed = GetTickCount64();
  Sleep(1500);
  // The bar takes a click while the messenger still hangs: the picture chat channel opens.
  const SrcDst& chat = bar_.yu;
  wintest::ClickAt(bar, (chat.dst.left + chat.dst.right) / 2, (chat.dst.top + chat.dst.bottom) / 2);
  EXPECT_TRUE(wintest::WaitFor([&] { return VisiblePanel(p_.pid) != nullptr; }, 3000));
  EXPECT_LT(GetTickCount64() - pressed, 6000u) << "answered before the messenger did";
  EXPECT_TRUE(wintest::WaitFor([&] { return program_.Log().find("聊天窗口没有响应") != std::string::npos; }, 3000))
      << program_.Log();
  EXPECT_EQ(Count(wintest::ReadFile(ZUNPA_STANDIN_LOG), kRequest), before);
}

// The hotkey waits while the hotkey settings dialog or the skin selection is open.
TEST_F(PictureHotkeyTest, TheSettingsDialogAndTheSkinSelectionHoldThePictureHotkeyBack) {
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  Messenger m(L"qq.exe", 1, kSentence);
  ASSERT_TRUE(m.Top());
  const SrcDst& skinButton = bar_.exskin;
  struct Gate {
    const char* title;
    std::function<void()> open;
  } gates[] = {
      {"换肤", [&] {  // the skin selection, by its bar button
         wintest::ClickAt(bar, (skinButton.dst.left + skinButton.dst.right) / 2,
                          (skinButton.dst.top + skinButton.dst.bottom) / 2);
       }},
      {"Zunpa热键设置", [&] { PostMessageW(bar, WM_COMMAND, 32814, 0); }},  // main menu 设置 > 热键设置
  };
  for (const Gate& gate : gates) {
    SCOPED_TRACE(gate.title);
    gate.open();
    HWND window = wintest::WaitForVisibleClass(p_.pid, L"#32770", 5000, bar, gate.title);
    ASSERT_TRUE(window);
    ASSERT_TRUE(PressPictureHotkey(m));
    Sleep(1500);
    EXPECT_EQ(m.Record().find("WM_COPY"), std::string::npos) << m.Record();
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(wintest::WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, 5000));
  }
  ASSERT_TRUE(PressPictureHotkey(m));
  ASSERT_TRUE(Pasted(m));
}

// A selection is taken whole, then cut to its first 15 characters.
TEST_F(PictureHotkeyTest, ALongSelectionIsCutTo15Characters) {
  HWND bar = StartProgram(ZUNPA_STANDIN_PORT);
  ASSERT_TRUE(bar);
  const std::wstring sentence = L"今天好累今天好累 今天好累今天好累";  // 17 characters with a blank
  Messenger m(L"qq.exe", 1, sentence);
  ASSERT_TRUE(m.Top());
  HWND frame = FindWindowExW(m.Top(), nullptr, L"AfxWnd42", nullptr);
  HWND input = frame ? FindWindowExW(frame, nullptr, L"RichEdit20W", nullptr) : nullptr;
  ASSERT_TRUE(input);
  ASSERT_TRUE(InFront(m));
  SendMessageW(input, EM_SETSEL, 0, -1);  // the user selected all of it
  wintest::PressKeys({VK_CONTROL, 'Q'});
  ASSERT_TRUE(Pasted(m));
  HWND panel = VisiblePanel(p_.pid);
  ASSERT_TRUE(panel);
  EXPECT_EQ(wintest::WindowText(GetDlgItem(panel, 1006)), Narrow(sentence.substr(0, 15)));
}

// Closing the channel during the request stops it, and the channel stays closed.
TEST_F(PictureHotkeyTest, AChannelClosedDuringTheRequestStaysClosed) {
  HWND bar = StartProgram(ZUNPA_STANDIN_SLOW_PORT);  // answers after 3 s
  ASSERT_TRUE(bar);
  Messenger m(L"qq.exe", 1, kSentence);
  ASSERT_TRUE(m.Top());
  ASSERT_TRUE(InFront(m));
  const int before = Count(wintest::ReadFile(ZUNPA_STANDIN_SLOW_LOG), kRequest);
  wintest::PressKeys({VK_CONTROL, 'Q'});
  ASSERT_TRUE(wintest::WaitFor(
      [&] { return Count(wintest::ReadFile(ZUNPA_STANDIN_SLOW_LOG), kRequest) > before; }, 10000));
  HWND panel = VisiblePanel(p_.pid);
  ASSERT_TRUE(panel);
  HWND frame = GetWindow(panel, GW_OWNER);
  ASSERT_TRUE(frame);
  PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);  // as the frame's close button does
  ASSERT_TRUE(wintest::WaitFor([&] { return !IsWindowVisible(frame); }, 5000));
  Sleep(4000);  // past the stand-in's answer and the end of the flow
  EXPECT_FALSE(IsWindowVisible(frame)) << "the closed channel came back";
  EXPECT_FALSE(IsWindowVisible(panel));
  EXPECT_EQ(m.Record().find("paste-key "), std::string::npos) << m.Record();
}

}  // namespace
