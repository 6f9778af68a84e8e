// The chat window helpers against a stand-in messenger, copied under the
// messengers' process names: each kind of chat window is found, recognised and
// read like the user's own chat windows, and the picture is pasted into the topmost.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "im/win/wnd_help.h"
#include "messenger.h"
#include "support/ui_support.h"
#include "win/afx.h"

using namespace zunpa;
using imtest::Messenger;

namespace {

TEST(ImChatWindow, EachKindIsFoundRecognisedAndRead) {
  struct Case {
    const wchar_t* process;
    int kind;
    const wchar_t* title;       // empty: the stand-in's usual title of its kind
    const wchar_t* sentence;
    const char* inputClass;     // of the input window found
    const char* text;           // what the capture takes (GBK)
    const char* recorded;       // a line the input must have received (ASCII)
  } cases[] = {
      {L"qq.exe", 1, L"", L"  今天 好累", "RichEdit20W", "今天", "EM_SETSEL 2 4"},
      {L"tm.exe", 1, L"同事群", L"今天好累", "RichEdit20W", "今天好累", "EM_SETSEL 0 4"},
      {L"qq.exe", 2, L"", L"  今天 好累", "TXGuiFoundation", "今天", "selection 0 7"},
      {L"qq.exe", 3, L"", L"一二三四五六七八九十一二三四五六七八九十", "TXGuiFoundation",
       "一二三四五六七八九十一二三四五", "selection 0 20"},
      {L"RTX.exe", 4, L"", L"  hello world", "RichEdit20A", "hello", "EM_SETSEL 2 7"},
      // Byte positions: the leading word of two double-byte characters ends at byte 6.
      {L"RTX.exe", 4, L"", L"  今天 好累", "RichEdit20A", nullptr, "EM_SETSEL 2 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.process) + " kind " + std::to_string(c.kind));
    Messenger m(c.process, c.kind, c.sentence, c.title);
    ASSERT_TRUE(m.Top());
    ASSERT_TRUE(m.BringToFront()) << wintest::ForegroundReport();
    CWndHelp help;
    HWND top = nullptr, input = nullptr;
    CWndHelp::ChatWindowKind kind = kNotChat;
    ASSERT_TRUE(help.FindForegroundChat(top, kind, input));
    EXPECT_EQ(top, m.Top());
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(help.GetWndClassName(input), c.inputClass);
    if (c.kind == kDialogChat) {
      EXPECT_EQ(help.GetWndClassName(GetParent(input)), "AfxWnd42");
    }
    const std::string text = CWndHelp().GetChatText();
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_NE(m.Record().find(c.recorded), std::string::npos) << m.Record();
  }
}

TEST(ImChatWindow, OtherWindowsAreNotChats) {
  {  // a messenger's dialog that is no chat
    Messenger m(L"qq.exe", 1, L"今天", L"系统设置");
    ASSERT_TRUE(m.Top());
    ASSERT_TRUE(m.BringToFront()) << wintest::ForegroundReport();
    CWndHelp help;
    EXPECT_EQ(help.GetChatWindowKind(m.Top()), kNotChat);
    EXPECT_EQ(help.GetChatText(), "");
  }
  {  // a chat window in a process that is no messenger
    Messenger m(L"notes.exe", 1, L"今天");
    ASSERT_TRUE(m.Top());
    ASSERT_TRUE(m.BringToFront()) << wintest::ForegroundReport();
    CWndHelp help;
    EXPECT_EQ(help.GetChatWindowKind(m.Top()), kDialogChat);
    HWND top = nullptr, input = nullptr;
    CWndHelp::ChatWindowKind kind = kNotChat;
    EXPECT_FALSE(help.FindForegroundChat(top, kind, input));
    EXPECT_EQ(help.GetChatText(), "");
    EXPECT_EQ(m.Record().find("WM_COPY"), std::string::npos);
  }
}

TEST(ImChatWindow, SelectionIsTakenWhole) {
  Messenger m(L"qq.exe", 1, L"今天 好累 一二三四五六七八九十一二三四五六七八九十");
  ASSERT_TRUE(m.Top());
  ASSERT_TRUE(m.BringToFront()) << wintest::ForegroundReport();
  CWndHelp help;
  HWND top = nullptr, input = nullptr;
  CWndHelp::ChatWindowKind kind = kNotChat;
  ASSERT_TRUE(help.FindForegroundChat(top, kind, input));
  SendMessageW(input, EM_SETSEL, 0, -1);
  EXPECT_EQ(CWndHelp().GetChatText(), "今天 好累 一二三四五六七八九十一二三四五六七八九十");
}

// Puts a copied picture's formats on the clipboard, or only text.
void PutPictureOnClipboard(bool withHtml) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  auto put = [](UINT format, const char* bytes) {
    const size_t n = strlen(bytes) + 1;
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(GlobalLock(data), bytes, n);
    GlobalUnlock(data);
    SetClipboardData(format, data);
  };
  if (withHtml) put(RegisterClipboardFormatW(L"HTML Format"), "Version:0.9\r\n<img src=\"x.gif\">");
  put(CF_TEXT, "x");
  CloseClipboard();
}

TEST(ImChatWindow, PictureGoesIntoTheTopmostChatWindow) {
  Messenger dialog(L"qq.exe", 1, L"今天");
  Messenger rtx(L"RTX.exe", 4, L"今天");
  Messenger windowless(L"qq.exe", 2, L"今天");
  ASSERT_TRUE(dialog.Top() && rtx.Top() && windowless.Top());

  // Without a copied picture nothing is touched.
  ASSERT_TRUE(rtx.BringToFront()) << wintest::ForegroundReport();
  PutPictureOnClipboard(false);
  const DWORD t0 = GetTickCount();
  EXPECT_FALSE(CWndHelp().PastePicture());
  EXPECT_GE(GetTickCount() - t0, 1000u);
  EXPECT_EQ(rtx.Record().find("WM_PASTE"), std::string::npos);

  struct Case {
    const Messenger* target;
    const char* paste;  // how the paste arrives
  } cases[] = {{&rtx, "WM_PASTE "}, {&dialog, "paste-key "}, {&windowless, "paste-key "}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.target->BringToFront()) << wintest::ForegroundReport();
    PutPictureOnClipboard(true);
    EXPECT_TRUE(CWndHelp().PastePicture());
    const std::string record = c.target->RecordOnce(c.paste);
    const size_t at = record.find(c.paste);
    ASSERT_NE(at, std::string::npos) << record;
    EXPECT_NE(record.find("HTML Format", at), std::string::npos) << record;
  }
  // Each window got exactly its own paste.
  EXPECT_EQ(rtx.Record().find("paste-key"), std::string::npos);
  EXPECT_EQ(dialog.Record().find("WM_PASTE"), std::string::npos);
}

}  // namespace
