// A stand-in messenger for the tests of the chat window helpers. Copied under
// a messenger's process name and started as
//   <name>.exe <kind> <record file> <sentence> [<title>]
// it shows one chat window of the given kind (1 dialog chat, 2 and 3
// windowless chats of the 2009 and 2010 generations, 4 RTX conversation) with
// the sentence typed in its input box, and appends to the record file (UTF-8,
// one line each) what its input receives: selections, copies, pastes with the
// clipboard formats present at that moment, and the keys it gets; and when its
// chat window is activated and deactivated. RTX
// conversations (kind 4) also show each recorded line in their message history
// (a plain edit: writing into a rich edit history would move the focus).
// Environment: FAKE_MESSENGER_HANG_MS makes the input take that long over each
// WM_COPY (a messenger that does not answer); FAKE_MESSENGER_OWNED=1 gives the
// chat window an owner (a pop-up of another window, which is no chat window).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring g_record;
WNDPROC g_editProc = nullptr;
HWND g_input = nullptr;
HWND g_history = nullptr;  // kind 4: the record is shown in the message history too

// Windowless input: its text and its selection [start, end).
std::wstring g_text;
size_t g_selStart = 0, g_selEnd = 0;
DWORD g_hangMs = 0;

void Record(const std::wstring& line) {
  char utf8[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
  if (n <= 0) return;
  if (FILE* f = _wfopen(g_record.c_str(), L"ab")) {
    fprintf(f, "%s\n", utf8);
    fclose(f);
  }
  if (g_history) {
    const std::wstring shown = line + L"\r\n";
    SendMessageW(g_history, EM_SETSEL, -1, -1);
    SendMessageW(g_history, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(shown.c_str()));
    SendMessageW(g_history, EM_SCROLLCARET, 0, 0);
  }
}

std::wstring ClipboardFormats() {
  std::wstring list;
  if (!OpenClipboard(nullptr)) return L"(clipboard busy)";
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
    wchar_t name[128] = {};
    if (!GetClipboardFormatNameW(f, name, 127)) swprintf(name, 128, L"#%u", f);
    list += list.empty() ? L"" : L",";
    list += name;
  }
  CloseClipboard();
  return list;
}

bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

void RecordKey(const wchar_t* what, WPARAM key) {
  wchar_t line[64];
  swprintf(line, 64, L"%ls %ls%#x", what, CtrlDown() && key != VK_CONTROL ? L"ctrl+" : L"", static_cast<unsigned>(key));
  Record(line);
}

LRESULT CALLBACK EditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case EM_SETSEL:
      Record(L"EM_SETSEL " + std::to_wstring(static_cast<long>(wp)) + L" " + std::to_wstring(static_cast<long>(lp)));
      break;
    case WM_COPY:
      Record(L"WM_COPY");
      Sleep(g_hangMs);
      break;
    case WM_PASTE: Record(L"WM_PASTE " + ClipboardFormats()); break;
    case WM_KEYDOWN:
      RecordKey(L"keydown", wp);
      if (wp == 'V' && CtrlDown()) Record(L"paste-key " + ClipboardFormats());
      break;
    case WM_SETFOCUS: Record(L"focus"); break;
    case WM_CHAR:
      // Wine's ANSI rich edit turns a typed double-byte character into "??": put it in as text.
      if (wp >= 0x80) {
        const wchar_t typed[2] = {static_cast<wchar_t>(wp), 0};
        return CallWindowProcW(g_editProc, w, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed));
      }
      break;
    case WM_GETDLGCODE:  // like a chat input: the dialog does not select all of it on focus
      return CallWindowProcW(g_editProc, w, msg, wp, lp) & ~DLGC_HASSETSEL;
  }
  return CallWindowProcW(g_editProc, w, msg, wp, lp);
}

void PutOnClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (data) {
    memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    if (!SetClipboardData(CF_UNICODETEXT, data)) GlobalFree(data);
  }
  CloseClipboard();
}

void RecordSelection() {
  Record(L"selection " + std::to_wstring(g_selStart) + L" " + std::to_wstring(g_selEnd));
}

// The windowless chat window draws its input itself and takes the keys.
LRESULT CALLBACK WindowlessProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
      RecordKey(L"keydown", wp);
      if (CtrlDown() && wp == 'A') {
        g_selStart = 0;
        g_selEnd = g_text.size();
        RecordSelection();
      } else if (CtrlDown() && wp == 'C') {
        if (g_selEnd > g_selStart) PutOnClipboard(w, g_text.substr(g_selStart, g_selEnd - g_selStart));
      } else if (CtrlDown() && wp == 'V') {
        Record(L"paste-key " + ClipboardFormats());
      } else if (wp == VK_RIGHT) {
        g_selStart = g_selEnd;
        RecordSelection();
      }
      return 0;
    case WM_PASTE: Record(L"WM_PASTE " + ClipboardFormats()); return 0;
    case WM_ACTIVATE: Record(LOWORD(wp) ? L"activate" : L"deactivate"); break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      TextOutW(dc, 8, 8, g_text.c_str(), static_cast<int>(g_text.size()));
      EndPaint(w, &ps);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

INT_PTR CALLBACK DialogProc(HWND w, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_ACTIVATE) Record(LOWORD(wp) ? L"activate" : L"deactivate");
  if (msg == WM_CLOSE) {
    DestroyWindow(w);
    PostQuitMessage(0);
    return TRUE;
  }
  return FALSE;
}

HWND CreateDialogFrame(const std::wstring& title, HWND owner) {
  struct {
    DLGTEMPLATE t;
    WORD menu, cls, title;
  } tpl = {};
  tpl.t.style = (owner ? WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME : WS_OVERLAPPEDWINDOW) | DS_MODALFRAME;
  tpl.t.cx = 300;
  tpl.t.cy = 200;
  HWND dlg = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &tpl.t, owner, DialogProc, 0);
  SetWindowTextW(dlg, title.c_str());
  return dlg;
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int cx, int cy) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

HWND CreateEditInput(HWND parent, const wchar_t* cls, const std::wstring& sentence, int y) {
  HWND edit = Child(parent, cls, L"", ES_MULTILINE | WS_BORDER, 0, y, 380, 60);
  SetWindowTextW(edit, sentence.c_str());
  g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  return edit;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 4) return 2;
  const int kind = _wtoi(argv[1]);
  g_record = argv[2];
  const std::wstring sentence = argv[3];
  LoadLibraryW(L"riched20.dll");
  wchar_t value[32] = {};
  if (GetEnvironmentVariableW(L"FAKE_MESSENGER_HANG_MS", value, 32)) g_hangMs = static_cast<DWORD>(_wtoi(value));
  HWND owner = nullptr;
  if (GetEnvironmentVariableW(L"FAKE_MESSENGER_OWNED", value, 32) && value[0] == L'1')
    owner = CreateWindowExW(0, L"Static", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);

  WNDCLASSW afx = {};
  afx.lpfnWndProc = DefWindowProcW;
  afx.hInstance = instance;
  afx.lpszClassName = L"AfxWnd42";
  RegisterClassW(&afx);
  WNDCLASSW tx = {};
  tx.lpfnWndProc = WindowlessProc;
  tx.hInstance = instance;
  tx.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  tx.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  tx.lpszClassName = L"TXGuiFoundation";
  RegisterClassW(&tx);

  HWND top = nullptr;
  if (kind == 1 || kind == 4) {
    const std::wstring title = argc > 4 ? argv[4] : (kind == 1 ? L"与 张三 交谈中" : L"RTX 会话 - 李四");
    top = CreateDialogFrame(title, owner);
    if (kind == 1) {
      // The message history: a rich edit directly under the window, which is not the input.
      Child(top, L"RichEdit20W", L"", ES_MULTILINE | ES_READONLY, 0, 0, 380, 100);
      HWND frame = Child(top, L"AfxWnd42", L"", 0, 0, 110, 380, 60);
      g_input = CreateEditInput(frame, L"RichEdit20W", sentence, 0);
    } else {
      g_history = Child(top, L"Edit", L"", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0, 0, 380, 100);
      g_input = CreateEditInput(top, L"RichEdit20A", sentence, 110);
    }
    Child(top, L"Button", L"发送(S)", BS_PUSHBUTTON, 300, 180, 80, 24);
    SetWindowPos(top, HWND_TOP, 100, 100, 400, 260, SWP_SHOWWINDOW);
  } else {
    // The generation marker: a hidden window of the same thread.
    CreateWindowExW(0, L"TXGuiFoundation", kind == 3 ? L"QQ2010" : L"QQ2009", WS_POPUP, 0, 0, 10, 10, nullptr,
                    nullptr, instance, nullptr);
    g_text = sentence;
    g_selStart = g_selEnd = g_text.size();
    top = CreateWindowExW(0, L"TXGuiFoundation", argc > 4 ? argv[4] : L"张三", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          100, 100, 400, 260, nullptr, nullptr, instance, nullptr);
    g_input = top;
  }
  if (!top) return 3;
  Record(L"ready");

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
