/*
 * Implements the skinned controls' behaviour. OnMessage sees a control's own window messages and
 * OnReflect sees the notifications sent about it (drawing, colours, text changes). Both return
 * true when they handled the message, having set e.result. MouseTracking turns mouse moves into a
 * hover/leave pair that sets `pointed` and repaints, which the button, input box and label use to
 * pick pieces and text colours. The input box runs each change through cleaning and the length
 * limit, keeping the last accepted text to restore. The menu turns a loaded menu into owner-drawn
 * items whose data points at strings kept in a deque. The file dialog reports its window to the
 * main window through a hook.
 */
#include "skin/win/zunpa_controls.h"

#include <commdlg.h>

#include <algorithm>

#include "common/log.h"
#include "skin/text_limit.h"
#include "win/afx.h"

namespace {
// kMsgSelectText is taken by the input box with a selection in wParam/lParam. kMsgFileDialog goes
// to the main window with the dialog's handle, or 0 when it closes.
constexpr UINT kMsgSelectText = WM_USER + 5;
constexpr UINT kMsgFileDialog = WM_USER + 14;
}  // namespace

// --- pointed-at tracking ---

bool MouseTracking::Handle(CWnd& control, WndEvent& e) {
  switch (e.message) {
    case WM_MOUSEMOVE:
      if (!tracking) {
        // Hover time of 1 ms makes WM_MOUSEHOVER arrive almost at once. `tracking` stays true
        // until the leave, so tracking is requested once per entry.
        TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, control.m_hWnd, 1};
        tracking = TrackMouseEvent(&track);
      }
      // Mouse moves are never consumed; the control's default handling still sees them.
      return false;
    case WM_MOUSEHOVER:
      pointed = true;
      control.Invalidate(TRUE);
      return true;
    case WM_MOUSELEAVE:
      // Both flags reset, so the next move into the control arms tracking again.
      pointed = tracking = false;
      control.Invalidate(TRUE);
      return true;
    default:
      return false;
  }
}

// --- button ---

void CzunpaBtn::SetSkin(HBITMAP picture, const SkinButton& button) {
  m_hPicture = picture;
  m_rcNormal = button.normal;
  m_rcHover = button.hover;
  m_rcUnable = button.unable;
  m_rcPress = button.press;
  SetWindowPos(nullptr, button.dst.left, button.dst.top, button.dst.Width(), button.dst.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  // A button moved out from under the pointer gets no WM_MOUSELEAVE of its own, so the hover state
  // is cleared here.
  m_mouse = {};
}

bool CzunpaBtn::OnMessage(WndEvent& e) {
  // The second click of a double click is no second press (an owner-drawn
  // button would report it as BN_DOUBLECLICKED and press again on release).
  if (e.message == WM_LBUTTONDBLCLK) return e.result = 0, true;
  return m_mouse.Handle(*this, e);
}

bool CzunpaBtn::OnReflect(WndEvent& e) {
  if (e.message != WM_DRAWITEM) return false;
  DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(e.lParam));
  e.result = TRUE;
  return true;
}

void CzunpaBtn::DrawItem(const DRAWITEMSTRUCT& item) {
  // Priority is disabled, then pressed, then pointed, then normal. For example, a disabled button
  // under the pointer shows the unable piece.
  const SkinRect& src = (item.itemState & ODS_DISABLED) ? m_rcUnable
                        : (item.itemState & ODS_SELECTED) ? m_rcPress
                        : m_mouse.pointed ? m_rcHover
                                          : m_rcNormal;
  HDC memory = CreateCompatibleDC(item.hDC);
  HGDIOBJ old = SelectObject(memory, m_hPicture);
  const RECT& dst = item.rcItem;
  // The chosen piece of the shared picture is stretched to the item rectangle, so pieces need not
  // match the button's size.
  StretchBlt(item.hDC, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, memory, src.left, src.top,
             src.Width(), src.Height(), SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// --- input box ---

CzunpaEdit::~CzunpaEdit() {
  if (m_hBackBrush) DeleteObject(m_hBackBrush);
}

void CzunpaEdit::CenterVertically() {
  HDC dc = GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  SIZE text = {};
  // The sample string's height in the box's current font stands for one line of text.
  GetTextExtentPoint32W(dc, L"你lg", 3, &text);
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  RECT client = GetClientRect();
  // For example, a client area 24 high with text 16 high gives down = 4. The formatting rectangle
  // moves down by that amount, bottom included.
  int down = (client.bottom - client.top - text.cy) / 2;
  OffsetRect(&client, 0, down);
  SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&client));
}

bool CzunpaEdit::CleanText() {
  int length = GetWindowTextLengthW(m_hWnd);
  // One extra unit for the terminator GetWindowTextW writes; the resize then drops it.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(m_hWnd, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<size_t>(length));
  CleanedInput cleaned = CleanInputText(text);
  if (!cleaned.changed) return false;
  DWORD caret = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  // The caret goes to the cleaned length of the text before it. For example, if cleaning removes
  // two units ahead of a caret at 5, the caret lands at 3.
  size_t before = CleanInputText(std::u16string_view(text).substr(0, std::min<size_t>(caret, text.size()))).text.size();
  SetWindowTextW(m_hWnd, reinterpret_cast<const wchar_t*>(cleaned.text.c_str()));  // its change runs the rules again
  SendMessage(EM_SETSEL, before, static_cast<LPARAM>(before));
  SendMessage(EM_SCROLLCARET);
  if (cleaned.droppedUnshowable) NoteDroppedCharacters();
  // True makes OnChange stop; the change notification from SetWindowTextW repeats the checks on
  // the cleaned text.
  return true;
}

void CzunpaEdit::NoteDroppedCharacters() {
  // Text that arrives while the note is up (the rest of an input method's
  // phrase, the second half of a surrogate pair) is cleaned without a second note.
  if (m_bNoting) return;
  // The message box is modal and nested messages can still reach the box, so the flag stays set
  // for as long as it is up.
  m_bNoting = true;
  MessageBoxGbk(m_hWnd, "表情符号和部分特殊文字（如韩文、生僻字）无法显示在图片上，已从输入框中去掉。", "友情提示",
                MB_ICONEXCLAMATION);
  m_bNoting = false;
}

// The whole pasted text, its line breaks and tabs as blanks (a one-line box
// would otherwise keep only the text before the first line break).
void CzunpaEdit::Paste() {
  if (!OpenClipboard(m_hWnd)) return;
  std::u16string text;
  // Only Unicode clipboard text is read; without it `text` stays empty.
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  CleanedInput cleaned = CleanInputText(text);
  // TRUE lets the replacement be undone. The cleaned text goes in at the selection, replacing
  // whatever is selected.
  SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(cleaned.text.c_str()));
  if (cleaned.droppedUnshowable) NoteDroppedCharacters();
}

void CzunpaEdit::OnChange() {
  // m_bUpdating is set while the over-limit warning is up. Any change made then is reverted to the
  // last accepted text, with the caret at the end.
  if (m_bUpdating) {
    SetWindowText(m_strLast);
    SendMessage(EM_SETSEL, 0xFFFF, 0xFFFF);
    SendMessage(EM_SCROLLCARET);
    return;
  }
  // Cleaning already changed the text, and that change comes back through here, so the limit is
  // checked then.
  if (CleanText()) return;
  m_strCurrent = GetWindowText();
  DWORD start = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  // The caret position is in characters, the text in GBK bytes.
  bool caretAtEnd = static_cast<int>(start) >= GetWindowTextLengthW(m_hWnd);
  // The limit is applied to the GBK text against the last accepted one; `limited.text` becomes the
  // new accepted text whether or not it was over.
  LimitedText limited = ApplyTextLimit(m_strCurrent, m_strLast, m_nLimit, caretAtEnd);
  if (limited.overLimit) {
    // Setting the text changes it again (accepted, within the limit); changes while
    // the warning is up are undone.
    SetWindowText(limited.text);
    SendMessage(EM_SETSEL, 0xFFFF, 0xFFFF);
    SendMessage(EM_SCROLLCARET);
    // The flag covers the whole time the modal warning is up, so nested changes take the branch
    // above.
    m_bUpdating = true;
    if (!m_bWarned) {
      m_bWarned = true;  // once in the life of the box
      MessageBoxGbk(m_hWnd, Fmt("发送文字不可超过%d个！", m_nLimit), "友情提示", MB_ICONEXCLAMATION);
    }
    m_bUpdating = false;
  }
  // Kept for the next change, and restored when a change arrives during the warning.
  m_strLast = limited.text;
}

bool CzunpaEdit::OnMessage(WndEvent& e) {
  // Mouse hover and leave are consumed first; mouse moves fall through to the cases below.
  if (m_mouse.Handle(*this, e)) return true;
  switch (e.message) {
    case WM_LBUTTONDOWN:
      // After the default click handling places the caret, a start of -1 clears any selection; the
      // caret is then scrolled into view and shown.
      e.result = Default(e);
      SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), -1);
      SendMessage(EM_SCROLLCARET);
      ShowCaret(m_hWnd);
      return true;
    case WM_PASTE:
      // A read-only box leaves the paste to the default handling.
      if (GetWindowLongW(m_hWnd, GWL_STYLE) & ES_READONLY) return false;
      Paste();
      e.result = 0;
      return true;
    case kMsgSelectText: {
      // Hover state is cleared, as the box may have been moved or shown without a leave.
      m_mouse = {};
      // A hidden box takes no focus: that would activate its hidden window.
      if (IsWindowVisible()) SetFocus();
      int start = static_cast<int>(e.wParam), end = static_cast<int>(e.lParam);
      // A 0,0 pair only takes focus and keeps the current selection.
      if (start != 0 || end != 0) {
        SendMessage(EM_SETSEL, e.wParam, e.lParam);
        SendMessage(EM_SCROLLCARET);
      }
      return true;
    }
    default:
      return false;
  }
}

bool CzunpaEdit::OnReflect(WndEvent& e) {
  if (e.message == WM_COMMAND && HIWORD(e.wParam) == EN_CHANGE) {
    OnChange();
    return true;
  }
  // Serves both editable and read-only or disabled boxes. The brush is made from m_crBack2 on the
  // first request and kept until the destructor deletes it.
  if (e.message == WM_CTLCOLOREDIT || e.message == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(e.wParam);
    SetTextColor(dc, m_mouse.pointed ? m_crTextHover : m_crText);
    SetBkColor(dc, m_crBack2);
    if (!m_hBackBrush) m_hBackBrush = CreateSolidBrush(m_crBack2);
    e.result = reinterpret_cast<LRESULT>(m_hBackBrush);
    return true;
  }
  return false;
}

// --- label ---

bool CzunpaLbl::OnMessage(WndEvent& e) { return m_mouse.Handle(*this, e); }

bool CzunpaLbl::OnReflect(WndEvent& e) {
  if (e.message != WM_CTLCOLORSTATIC) return false;
  HDC dc = reinterpret_cast<HDC>(e.wParam);
  // Transparent text background and a null brush let the parent's picture show behind the label.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, m_mouse.pointed ? m_crTextHover : m_crText);
  e.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
  return true;
}

// --- menu ---

CzunpaMenu::~CzunpaMenu() {
  if (m_hMenu) DestroyMenu(m_hMenu);
}

bool CzunpaMenu::Load(UINT resourceId, int position) {
  // Reloading destroys the old menu and its item strings, whose addresses were the old items'
  // data.
  if (m_hMenu) DestroyMenu(m_hMenu);
  m_texts.clear();
  m_hMenu = LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(resourceId));
  m_hSub = m_hMenu ? GetSubMenu(m_hMenu, position) : nullptr;
  if (!m_hSub) return false;
  // Only the sub-menu at `position` is shown; it and its nested pop-ups become owner-drawn.
  MakeOwnerDrawn(m_hSub, false);
  return true;
}

// Works through `menu` by position and recurses into pop-ups. Only top-level items and separators
// add to m_nTotalHeight, because nested ones open in their own pop-up.
void CzunpaMenu::MakeOwnerDrawn(HMENU menu, bool subMenu) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, i, text, 256, MF_BYPOSITION);
    UINT id = GetMenuItemID(menu, i);
    HMENU popup = GetSubMenu(menu, i);
    if (id == 0) {  // separator
      ModifyMenuW(menu, i, MF_BYPOSITION | MF_OWNERDRAW | MF_SEPARATOR, 0, nullptr);
      if (!subMenu) m_nTotalHeight += m_nSeparatorHeight;
      continue;
    }
    m_texts.emplace_back(text);
    // A deque keeps earlier elements in place on emplace_back, so each item's data stays a valid
    // std::wstring pointer. The cast only fits ModifyMenuW's parameter type; DrawItem casts it
    // back.
    auto data = reinterpret_cast<const wchar_t*>(&m_texts.back());
    if (id == static_cast<UINT>(-1)) {  // pop-up: keeps its sub-menu
      ModifyMenuW(menu, i, MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), data);
    } else {
      // A command item is addressed by its id.
      ModifyMenuW(menu, id, MF_BYCOMMAND | MF_OWNERDRAW, id, data);
    }
    if (!subMenu) m_nTotalHeight += m_nItemHeight;
    if (popup) MakeOwnerDrawn(popup, true);
  }
}

void CzunpaMenu::ReadColours() {
  CXmlReader& reader = SkinReader();
  reader.Rewind();
  // Without a "config" element with a "menu" child, every colour keeps its current value.
  if (!reader.FindNext("config") || !reader.FindNextChild("menu")) return;
  reader.EnterElement();
  m_crBorder = ReadColour("border");
  m_crBg = ReadColour("bg");
  m_crHover = ReadColour("hover");
  m_crText = ReadColour("txt");
  m_crTextHover = ReadColour("txthover");
  reader.LeaveElement();
}

void CzunpaMenu::MeasureItem(MEASUREITEMSTRUCT& item) const {
  item.itemWidth = m_nItemWidth;
  // Separators were given null item data, which is how they get the separator height; every item
  // gets the same width.
  item.itemHeight = item.itemData ? m_nItemHeight : m_nSeparatorHeight;
}

void CzunpaMenu::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (item.CtlType != ODT_MENU) return;
  bool selected = item.itemState & ODS_SELECTED;
  COLORREF text = selected ? m_crTextHover : m_crText;
  HBRUSH brush = CreateSolidBrush(selected ? m_crHover : m_crBg);
  // Unselected items draw their outline in the background colour, so only the selected item shows
  // a border.
  HPEN pen = CreatePen(PS_SOLID, 1, selected ? m_crBorder : m_crBg);
  HDC dc = item.hDC;
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  const RECT& r = item.rcItem;
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  auto* label = reinterpret_cast<const std::wstring*>(item.itemData);
  if (!label) {  // separator: a line of the border colour across the middle
    int middle = (r.top + r.bottom) / 2;
    // A one-pixel line just above the middle. For example, top 0 and bottom 9 give middle 4, so
    // the line fills row 3.
    RECT line = {r.left, middle - 1, r.right, middle};
    HBRUSH border = CreateSolidBrush(m_crBorder);
    FillRect(dc, &line, border);
    DeleteObject(border);
  } else {
    int h = r.bottom - r.top;
    if (item.itemState & ODS_CHECKED) {
      // The check mark is a filled square a third of the item's height, centred 10 pixels in. For
      // example, h = 24 gives side 8, spanning left+6 to left+14 and top+8 to top+16.
      int side = h / 3, cx = r.left + 10, cy = r.top + h / 2;
      RECT square = {cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
      HBRUSH fill = CreateSolidBrush(text);
      FillRect(dc, &square, fill);
      DeleteObject(fill);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    // Text starts 20 pixels in, clear of the check square, and 4 pixels down.
    TextOutW(dc, r.left + 20, r.top + 4, label->c_str(), static_cast<int>(label->size()));
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// --- file dialog ---

CzunpaFileDlg::CzunpaFileDlg(bool open, const std::string& defaultExt, const std::string& fileName,
                             const std::string& filter, HWND owner)
    : m_bOpen(open), m_defaultExt(Wide(defaultExt)), m_filter(Wide(filter)), m_file(Wide(fileName)), m_hOwner(owner) {
  // Filters come as "name|pattern|..." and OPENFILENAMEW wants nul-separated pairs ending with two
  // nuls; the pushed nul together with c_str's terminator makes the second one.
  for (wchar_t& c : m_filter)
    if (c == L'|') c = L'\0';
  m_filter.push_back(L'\0');
}

UINT_PTR CALLBACK CzunpaFileDlg::Hook(HWND dialog, UINT message, WPARAM, LPARAM) {
  // The hook runs in a child of the dialog; the dialog is its parent.
  HWND main = AfxGetMainWndHandle();
  // The hook gets a child of the Explorer-style dialog, so the main window is handed the parent,
  // and 0 on destroy. Returning 0 leaves every message to the dialog's default handling.
  if (message == WM_INITDIALOG && main) SendMessageW(main, kMsgFileDialog, reinterpret_cast<WPARAM>(GetParent(dialog)), 0);
  if (message == WM_DESTROY && main) SendMessageW(main, kMsgFileDialog, 0, 0);
  return 0;
}

INT_PTR CzunpaFileDlg::DoModal() {
  wchar_t file[MAX_PATH] = {};
  // A preset name longer than the buffer is cut to MAX_PATH-1 characters.
  lstrcpynW(file, m_file.c_str(), MAX_PATH);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hOwner;
  ofn.lpstrFilter = m_filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  // No default extension, so a typed name without an extension stays as typed.
  ofn.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | (m_bOpen ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
  ofn.lpfnHook = Hook;
  BOOL ok = m_bOpen ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  // Cancel and failure both give IDCANCEL and leave m_strPath as it was.
  if (!ok) return IDCANCEL;
  m_strPath = Narrow(file);
  return IDOK;
}
