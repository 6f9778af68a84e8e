// The skin selection frame: skin, enumeration of the installed skins, the
// list and its scroll bar, the mouse and the docking.
#include "mainwnd/win/zunpa_dlg_exskin.h"

#include <algorithm>

#include "app/globals.h"
#include "channel/channel_frame_layout.h"
#include "common/log.h"
#include "common/syserror.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "res/resource.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

namespace {

// Previews of one skin folder: the `bg` picture of each bar style variant, or null.
void LoadSkinPreviews(const std::string& folder, std::unique_ptr<Gdiplus::Bitmap> previews[2]) {
  // A folder with no layout file, or with no config/bar element, yields no previews, and
  // EnumerateSkins then lists it in neither tab.
  CXmlReader reader;
  if (!LoadLayoutFile(reader, folder)) return;
  if (!reader.FindNext("config") || !reader.FindNextChild("bar")) return;
  reader.EnterElement();
  const char* styles[2] = {"normal", "owndraw"};
  for (int s = 0; s < 2; ++s) {
    if (!reader.FindNextChild(styles[s])) continue;
    reader.EnterElement();
    previews[s].reset(LoadScaledImage(SkinPicturePath(folder, reader.GetAttribute("bg"))));
    reader.LeaveElement();
  }
  reader.LeaveElement();
}

void DrawPart(Gdiplus::Graphics& g, Gdiplus::Image* picture, const SkinRect& src, const SkinRect& dst) {
  if (!picture || RectEmpty(dst)) return;
  g.DrawImage(picture, Gdiplus::Rect(dst.left, dst.top, dst.Width(), dst.Height()), src.left, src.top, src.Width(),
              src.Height(), Gdiplus::UnitPixel);
}

}  // namespace

CzunpaDlgExskin::CzunpaDlgExskin() : CSkinFrame(IDD_EXSKIN, FrameKind::Exskin), m_panel(this) {
  m_pCarriedPanel = &m_panel;
  m_nTab = g_bOwnDraw ? 1 : 0;
  m_panel.m_nSelectedStyle = m_nTab;
}

CzunpaDlgExskin::~CzunpaDlgExskin() = default;

void CzunpaDlgExskin::ReadSkin() {
  // Only after the read succeeds is m_skin replaced and are its pictures released and reloaded.
  ExskinSkin skin = m_skin;
  if (!ReadExskinSkin(SkinReader(), g_strSkinFolder, skin)) return;  // the previous look stays
  m_skin = skin;
  ReleasePictures();
  SetPicture(kExPicBg, LoadScaledImage(m_skin.bg));
  SetPicture(kExPicTitle, LoadScaledImage(m_skin.title));
  SetPicture(kExPicLabel, LoadScaledImage(m_skin.label));
  SetPicture(kExPicClose, LoadScaledImage(m_skin.buttonmini));
  SetPicture(kExPicHead, LoadScaledImage(m_skin.head));
  SetPicture(kExPicRadio, LoadScaledImage(m_skin.radio));
  SetPicture(kExPicMask, LoadScaledImage(m_skin.mask));
  SetPicture(kExPicScroll, LoadScaledImage(m_skin.scroll));
}

void CzunpaDlgExskin::EnumerateSkins() {
  // Both lists and their previews are emptied first, so enumerating again does not duplicate
  // entries.
  for (StyleList& style : m_lists) style = StyleList{};
  std::string root = SkinRootOf(g_strSkinFolder);
  if (root.empty()) return;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(root + "*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = Narrow(found.cFileName);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.empty() || name[0] == '.') continue;
    std::string folder = root + name + "\\";
    std::unique_ptr<Gdiplus::Bitmap> previews[2];
    LoadSkinPreviews(folder, previews);
    for (int s = 0; s < 2; ++s) {
      if (!previews[s]) continue;
      // Entries and previews of a style list are kept at the same index, which PaintSkinList
      // relies on when it pairs previews[i] with entries[i].
      AddSkinEntry(m_lists[s].list, m_skin, folder, previews[s]->GetWidth(), previews[s]->GetHeight());
      m_lists[s].previews.push_back(std::move(previews[s]));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

void CzunpaDlgExskin::SyncSelectionWithProfile() {
  std::string style = AfxGetApp()->GetProfileString("skin", "style");
  // An empty or NORMAL profile style means the normal bar and OWNDRAW the owner-drawn one; any
  // other text leaves g_bOwnDraw as it was.
  if (style.empty() || style == "NORMAL") g_bOwnDraw = false;
  else if (style == "OWNDRAW") g_bOwnDraw = true;
  m_nTab = g_bOwnDraw ? 1 : 0;
  g_strSkinFolder = AfxGetApp()->GetProfileString("skin", "path");
  SyncSkinSelection(Current().list, m_lists[1 - m_nTab].list, g_strSkinFolder);
}

void CzunpaDlgExskin::BuildBasePieces() {
  // Rebuilt after any change of tab, list offset or skin, in this order: hot areas depend on the
  // scroll metrics, which depend on the current list.
  m_pieces = ExskinBasePieces(m_skin, m_nTab);
  UpdateScrollMetrics(m_skin, Current().list, m_metrics);
  m_areas = ExskinHotAreas(m_skin, Current().list, m_metrics);
}

// Hot area ids at or above kExAreaRow are list rows, so kExAreaRow + 2 is entry 2; any lower id
// gives -1.
int CzunpaDlgExskin::PointedEntry() const { return m_nPointed >= kExAreaRow ? m_nPointed - kExAreaRow : -1; }

// --- painting ---

void CzunpaDlgExskin::PaintOver(Gdiplus::Graphics& graphics) {
  PaintSkinList(graphics);
  PaintScrollBar(graphics);
}

void CzunpaDlgExskin::PaintSkinList(Gdiplus::Graphics& graphics) {
  StyleList& shown = Current();
  const SkinList& list = shown.list;
  if (list.entries.empty() || list.bottom <= 0 || m_skin.width <= 0) return;
  // The whole list is drawn into one band list.bottom pixels tall, and only the scrolled window of
  // that band is then copied into the client area.
  Gdiplus::Bitmap band(m_skin.width, list.bottom, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&band);
    int pointed = PointedEntry();
    for (size_t i = 0; i < list.entries.size(); ++i) {
      const SkinListEntry& entry = list.entries[i];
      Gdiplus::Bitmap* preview = shown.previews[i].get();
      if (!preview) continue;
      if (static_cast<int>(i) == pointed) {
        Gdiplus::Bitmap* mask = Picture(kExPicMask);
        if (mask) DrawPart(g, mask, {0, 0, static_cast<int>(mask->GetWidth()), static_cast<int>(mask->GetHeight())},
                           entry.row);
      }
      DrawPart(g, preview, {0, 0, entry.previewWidth, entry.previewHeight}, entry.picture);
      const SkinRect& mark = entry.selected ? m_skin.radioChecked : m_skin.radioNormal;
      int w = m_skin.radioChecked.Width(), h = m_skin.radioChecked.Height();
      // The radio mark is centered horizontally between the client's left edge and the preview's
      // left edge, and vertically on the preview; with client.left 10, picture.left 50 and a mark
      // width of 12, left is 30 - 6 = 24.
      int left = (m_skin.client.left + entry.picture.left) / 2 - w / 2;
      int top = (entry.picture.top + entry.picture.bottom) / 2 - h / 2;
      DrawPart(g, Picture(kExPicRadio), mark, {left, top, left + w, top + h});
    }
  }
  const SkinRect& c = m_skin.client;
  // The source is the client rectangle shifted down the band by offset times unit; offset 3 with
  // unit 20 copies band rows starting 60 pixels below client.top.
  DrawPart(graphics, &band, {c.left, c.top + list.offset * m_metrics.unit, c.right, c.bottom + list.offset * m_metrics.unit}, c);
}

void CzunpaDlgExskin::PaintScrollBar(Gdiplus::Graphics& graphics) {
  Gdiplus::Bitmap* scroll = Picture(kExPicScroll);
  // The scroll bar is drawn only when the list needs scrolling and the scroll picture is loaded;
  // every part of the bar comes from that one picture.
  if (!m_metrics.needed || !scroll) return;
  int area = m_nPointed;
  SkinRect slider = SliderRect(m_skin, m_metrics, Current().list.offset);
  DrawPart(graphics, scroll, area == kExAreaUp ? m_skin.up.hover : m_skin.up.normal, m_skin.upDst);
  DrawPart(graphics, scroll, area == kExAreaDown ? m_skin.down.hover : m_skin.down.normal, m_skin.downDst);
  DrawPart(graphics, scroll, m_skin.rail, m_skin.railDst);
  DrawPart(graphics, scroll, area == kExAreaSlider ? m_skin.slide.hover : m_skin.slide.normal, slider);
  DrawPart(graphics, scroll, m_skin.pattern, PatternRect(m_skin, slider));
}

// --- the message table ---

bool CzunpaDlgExskin::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_CREATE:  // the skin and the installed skins are read when the window is made
      e.result = Default(e);
      ReadSkin();
      EnumerateSkins();
      // Until this is set, WM_CLOSE returns false and is not handled here.
      m_bSkinsRead = true;
      CreateTooltip();
      return true;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(m_hWnd, &paint);
      EndPaint(m_hWnd, &paint);
      BuildBasePieces();
      Repaint();
      return true;
    }
    case WM_SHOWWINDOW:
      e.result = Default(e);
      if (e.wParam) OnShow();
      return true;
    case WM_MOVE: e.result = Default(e); OnMove(); return true;
    case WM_MOUSEMOVE:
      if (OnMouseMove(e)) return true;
      return CSkinFrame::OnMessage(e);
    case WM_LBUTTONDOWN: OnLButtonDown(e.Point()); return false;
    case WM_LBUTTONUP: m_drag.End(); return false;
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(e.wParam), e.Point());
      return true;
    case WM_CLOSE:
      if (!m_bSkinsRead) return false;
      // The window is marked hidden first so later WM_MOVE no longer drags the main window; a
      // running drag is ended and the panel is closed with it.
      m_bShown = false;
      if (m_drag.Dragging()) m_drag.End();
      if (m_panel.m_hWnd) m_panel.SendMessage(WM_CLOSE);
      e.result = Default(e);
      return true;
    case WM_ZUNPA_RESKIN: OnReskin(); e.result = 0; return true;
    // The mouse handlers ignore input until the main window sends this with a nonzero wParam.
    case WM_ZUNPA_INPUT_READY: m_bInputReady = e.wParam != 0; return true;
    default:
      return CSkinFrame::OnMessage(e);
  }
}

BOOL CzunpaDlgExskin::PreTranslateMessage(MSG* msg) {
  try {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
    // An SC_CLOSE system command posts WM_CLOSE and then sends the main window mode -1 followed by
    // reopen, the same sequence CloseAndReopenChannel uses.
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE) {
      PostMessage(WM_CLOSE);
      if (HWND main = AfxGetMainWndHandle()) {
        ::SendMessageW(main, WM_ZUNPA_MODE, static_cast<WPARAM>(-1), 0);
        ::SendMessageW(main, WM_ZUNPA_REOPEN, 1, 0);
      }
      return TRUE;
    }
    return CSkinFrame::PreTranslateMessage(msg);
  } catch (...) {
    WriteLog(Fmt("PreTranslateMessage zunpaSkin %s", LastErrorText().c_str()));
    return FALSE;
  }
}

BOOL CzunpaDlgExskin::OnInitDialog() {
  SetWindowText("换肤");  // the taskbar's name of the window (it has no caption)
  m_drag.Attach(m_hWnd);
  if (g_bSilent) {
    LONG ex = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, (ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  }
  return FALSE;  // made hidden: taking the focus now would activate it
}

void CzunpaDlgExskin::OnShow() {
  m_bShown = true;
  RECT bar = {};
  if (HWND main = AfxGetMainWndHandle()) ::GetWindowRect(main, &bar);
  // Docks the frame above the bar: its bottom edge lands at the bar's top plus m_nOffY. With bar
  // top 500, offset 4 and height 300, the frame's top is 204.
  SetWindowPos(nullptr, bar.left + m_nOffX, bar.top + m_nOffY - m_skin.height, m_skin.width, m_skin.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (!m_panel.m_hWnd) m_panel.Create(IDD_EXSKIN_FUNC, this);
  else m_panel.SetFocus();
  m_panel.ShowWindow(SW_SHOW);
  m_panel.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The selection is resynced from the profile before the pieces are built, so the shown tab
  // matches the stored style.
  SyncSelectionWithProfile();
  BuildBasePieces();
  Repaint();
}

void CzunpaDlgExskin::OnMove() {
  RECT r = GetWindowRect();
  if (m_panel.m_hWnd)
    m_panel.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  HWND main = AfxGetMainWndHandle();
  // While the frame is shown, moving it carries the main window along at the docking offsets.
  if (!m_bShown || !main) return;
  int x, y;
  MainWindowPlaceForFrame({r.left, r.top, r.right, r.bottom}, m_nOffX, m_nOffY, x, y);
  ::SetWindowPos(main, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// --- the mouse ---

// True when the move was the slider's drag (no hit test then).
bool CzunpaDlgExskin::OnMouseMove(WndEvent& e) {
  if (!m_bInputReady) return true;
  if (m_drag.Dragging()) {
    POINT screen = e.Point();
    ClientToScreen(m_hWnd, &screen);
    m_drag.Move(screen);
  }
  SkinRect slider = SliderRect(m_skin, m_metrics, Current().list.offset);
  // Only a press on the slider, with just the left button down and the slider between the arrows,
  // scrolls the list; any other move goes on to the frame's hover test.
  if (HoverArea() != kExAreaSlider || e.wParam != MK_LBUTTON || !SliderBetweenArrows(m_skin, slider)) return false;
  // The offset follows the pointer minus the grab point taken at the press and is clamped to
  // 0..Range. With y 150, grab 10 and client.top 40 it is 100, cut down to the range if larger.
  Current().list.offset = std::clamp(static_cast<int>(e.Point().y) - m_nGrab - m_skin.client.top, 0, std::max(0, m_metrics.Range(m_skin)));
  BuildBasePieces();
  Repaint();
  return true;
}

void CzunpaDlgExskin::OnLButtonDown(POINT point) {
  if (!m_bInputReady) return;
  SkinList& list = Current().list;
  SkinRect slider = SliderRect(m_skin, m_metrics, list.offset);
  // The part under the click itself: the pointed-at part may have been left already.
  const HotArea* hit = HitTest(m_areas, point.x, point.y, HoverArea());
  int area = hit ? hit->id : kExAreaNone;
  if (area >= kExAreaRow) {
    int pointed = area - kExAreaRow;
    // A row click selects exactly that entry in the shown list and clears every selection in the
    // other list. It then records the folder and style in the panel for ApplySkin.
    for (size_t i = 0; i < list.entries.size(); ++i) list.entries[i].selected = static_cast<int>(i) == pointed;
    for (SkinListEntry& entry : m_lists[1 - m_nTab].list.entries) entry.selected = false;
    m_panel.m_strSelectedFolder = list.entries[pointed].folder;
    m_panel.m_nSelectedStyle = m_nTab;
    Repaint();
    return;
  }
  switch (area) {
    case kExAreaClose:
      CloseAndReopenChannel();
      return;
    case kExAreaHead: {
      // A click on the head switches tabs only when it lands on one of the two tab rectangles;
      // anywhere else keeps the tab and nothing is repainted.
      int tab = RectContains(m_skin.tabnormal, point.x, point.y) ? 0
                : RectContains(m_skin.OwnDrawTab(), point.x, point.y) ? 1 : m_nTab;
      if (tab == m_nTab) return;
      m_nTab = tab;
      BuildBasePieces();
      Repaint();
      return;
    }
    case kExAreaUp:
    case kExAreaDown:
      // An arrow click does nothing once the slider already reaches that arrow, that is, when its
      // top is above the up arrow's bottom or its bottom is below the down arrow's top.
      if (area == kExAreaUp ? slider.top < m_skin.upDst.bottom : slider.bottom > m_skin.downDst.top) return;
      list.offset = ArrowScroll(m_skin, list, m_metrics, area == kExAreaUp ? -1 : 1);
      BuildBasePieces();
      Repaint();
      return;
    case kExAreaSlider:
      m_nGrab = point.y - slider.top;
      Repaint();
      return;
    default:
      break;
  }
  // Clicks on the rail are ignored while a scroll bar is shown. Any other background press drags
  // the frame and the main window together as one joined rectangle.
  if (m_metrics.needed && RectContains(m_skin.railDst, point.x, point.y)) return;
  RECT drag = GetWindowRect();
  if (HWND main = AfxGetMainWndHandle()) {
    RECT bar;
    ::GetWindowRect(main, &bar);
    UnionRect(&drag, &drag, &bar);
  }
  POINT screen = point;
  ClientToScreen(m_hWnd, &screen);
  m_drag.Begin(drag, screen);
}

void CzunpaDlgExskin::OnMouseWheel(int delta, POINT screen) {
  RECT r = GetWindowRect();
  SkinList& list = Current().list;
  // The wheel point arrives in screen coordinates and is made relative to the window before the
  // client test; scrolling also needs a needed scroll bar and the slider between the arrows.
  if (!RectContains(m_skin.client, screen.x - r.left, screen.y - r.top) || !m_metrics.needed ||
      !SliderBetweenArrows(m_skin, SliderRect(m_skin, m_metrics, list.offset)))
    return;
  list.offset = WheelScroll(m_skin, list, m_metrics, delta);
  BuildBasePieces();
  Repaint();
}

void CzunpaDlgExskin::CloseAndReopenChannel() {
  // The frame closes first, and only then does the main window switch to mode -1 and reopen its
  // channel.
  SendMessage(WM_CLOSE);
  if (HWND main = AfxGetMainWndHandle()) {
    ::SendMessageW(main, WM_ZUNPA_MODE, static_cast<WPARAM>(-1), 0);
    ::SendMessageW(main, WM_ZUNPA_REOPEN, 1, 0);
  }
}

void CzunpaDlgExskin::OnReskin() {
  try {
    ClearHover();
    ReadSkin();
    SetWindowPos(nullptr, 0, 0, m_skin.width, m_skin.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    BuildBasePieces();
    Repaint();
    // The panel is reskinned after the frame, so its Layout reads the frame's new window
    // rectangle.
    if (m_panel.m_hWnd) m_panel.SendMessage(WM_ZUNPA_RESKIN);
  } catch (...) {
    // Any exception during the reskin is logged, shown in a message box, and the window is then
    // closed.
    WriteLog("换肤出现异常");
    MessageBoxGbk(m_hWnd, "换肤出现异常，窗口需要关闭!", "Zunpa", MB_ICONERROR);
    SendMessage(WM_CLOSE);
  }
}
