/*
 * Carries the hover behaviour and painting of skinned frames, and the input forwarding of panels
 * laid over them. A frame keeps its pictures by id, and Repaint hands the base pieces, plus one
 * pointed-at piece, to RepaintLayered. A mouse move finds the hot area by HitTest, sets the
 * cursor, and on a change of area resets the hover state, calls OnAreaChanged and starts mouse
 * tracking, so that WM_MOUSEHOVER shows the tip and piece and WM_MOUSELEAVE clears them. A panel
 * forwards mouse input to its frame and can let its surface be hit through.
 */
#include "skin/win/skin_frame.h"

CSkinFrame::CSkinFrame(UINT templateId, FrameKind kind, CWnd* parent) : CDialog(templateId, parent), m_kind(kind) {}

CSkinFrame::~CSkinFrame() { ReleasePictures(); }

void CSkinFrame::SetPicture(int id, Gdiplus::Bitmap* picture) {
  if (id <= 0) return;
  // Grows to id + 1 slots filled with nulls; replacing a picture deletes the one held at that id.
  // Ids 0 and below are ignored.
  if (static_cast<size_t>(id) >= m_pictures.size()) m_pictures.resize(id + 1, nullptr);
  delete m_pictures[id];
  m_pictures[id] = picture;
}

Gdiplus::Bitmap* CSkinFrame::Picture(int id) const {
  return id > 0 && static_cast<size_t>(id) < m_pictures.size() ? m_pictures[id] : nullptr;
}

void CSkinFrame::ReleasePictures() {
  for (Gdiplus::Bitmap*& picture : m_pictures) {
    delete picture;
    picture = nullptr;
  }
}

BOOL CSkinFrame::Repaint(const FramePiece* hover) {
  // One slot for each base piece, plus one for the pointed-at piece.
  Gdiplus::Bitmap* pictures[PieceList::kMax + 1];
  SkinRect src[PieceList::kMax + 1], dst[PieceList::kMax + 1];
  int count = 0;
  auto add = [&](const FramePiece& piece) {
    // An id that has no picture gives null through Picture().
    pictures[count] = Picture(piece.picture);
    src[count] = piece.src;
    dst[count] = piece.dst;
    ++count;
  };
  for (int i = 0; i < m_pieces.Count(); ++i) add(m_pieces[i]);
  // A pointed-at piece is added only when it names a picture (id not 0).
  if (hover && hover->picture) add(*hover);
  if (!HasPaintOver()) return RepaintLayered(m_hWnd, m_kind, pictures, src, dst, count);
  return RepaintLayered(m_hWnd, m_kind, pictures, src, dst, count,
                        [this](Gdiplus::Graphics& graphics) { PaintOver(graphics); });
}

void CSkinFrame::MakeTooltip() {
  // The control is made once, on the first call after CreateTooltip, and then one tool covering
  // the whole frame is added.
  if (!m_bWantsTooltip || m_tooltip.IsWindow()) return;
  m_tooltip.Create(this, TTS_ALWAYSTIP);
  m_tooltip.Activate(TRUE);
  m_tooltip.AddTool(this, "");
}

const HotArea* CSkinFrame::Area(int id) const {
  for (const HotArea& area : m_areas)
    if (area.id == id) return &area;
  return nullptr;
}

int CSkinFrame::AreaAt(POINT client) const {
  const HotArea* area = HitTest(m_areas, client.x, client.y, m_nHover);
  return area ? area->id : 0;
}

void CSkinFrame::OnMouseMove(WndEvent& e) {
  POINT point = e.Point();
  const HotArea* area = HitTest(m_areas, point.x, point.y, m_nHover);
  int id = area ? area->id : 0;
  // The system cursors are loaded once and kept in function-local statics.
  static const HCURSOR sizeAll = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEALL));
  static const HCURSOR hand = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
  // The area's own cursor wins; outside every area the move cursor shows only when the frame can
  // be dragged from anywhere.
  AreaCursor cursor = area ? area->cursor : m_bDragAnywhere ? AreaCursor::SizeAll : AreaCursor::None;
  if (cursor == AreaCursor::SizeAll) SetCursor(sizeAll);
  if (cursor == AreaCursor::Hand) SetCursor(hand);
  // Staying in the same area changes nothing more, so the pointer's movement inside an area causes
  // no repaints.
  if (id == m_nHover) return;
  if (id != 0) MakeTooltip();
  ClearHover();
  OnAreaChanged(id);
  // With no button or key down, entering an area drops the previous pointed-at
  // piece; what is drawn over the pieces already sees the new area.
  m_nHover = id;
  bool keepsLook = area && area->keepsLook;
  // No repaint while a mouse button, Shift or Ctrl is held, or when the area keeps its look.
  if ((e.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL)) == 0 && !keepsLook) Repaint();
  // A hover time of 1 ms makes WM_MOUSEHOVER follow almost at once; m_bTracking records whether
  // tracking was set.
  TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, 1};
  m_bTracking = TrackMouseEvent(&track);
}

void CSkinFrame::OnMouseHover() {
  m_bHoverShown = true;
  const HotArea* area = Area(m_nHover);
  // Outside any area the tip is emptied and the base look stays.
  m_tooltip.UpdateTipText(area ? area->tip : "", this);
  if (area) Repaint(&area->hoverPiece);
}

void CSkinFrame::OnMouseLeave() {
  // OnAreaChanged(0) is called only when an area was being pointed at.
  if (m_nHover != 0) OnAreaChanged(0);
  ClearHover();
  m_tooltip.UpdateTipText("", this);
  m_nHover = 0;
  Repaint();
}

void CSkinFrame::RaiseCarriedPanel() {
  if (!m_pCarriedPanel || !m_pCarriedPanel->IsWindowVisible()) return;
  // Through the topmost band and back: a real move in the z-order, which
  // Wine also carries out on the screen (a panel that is already first
  // among its siblings would otherwise not be restacked there).
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  m_pCarriedPanel->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, flags);
  m_pCarriedPanel->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, flags);
}

bool CSkinFrame::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_MOUSEMOVE:
      // Moves that arrive before the frame's input is ready skip the hover handling but still get
      // default handling.
      if (m_bInputReady) OnMouseMove(e);
      return false;  // default handling as well
    case WM_MOUSEHOVER:
      OnMouseHover();
      return true;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return true;
    case WM_WINDOWPOSCHANGED:
      // Only changes in z-order put the carried panel back on top; plain moves and sizes do not.
      if (!(reinterpret_cast<WINDOWPOS*>(e.lParam)->flags & SWP_NOZORDER)) RaiseCarriedPanel();
      return false;  // default handling as well
    default:
      return CDialog::OnMessage(e);
  }
}

BOOL CSkinFrame::PreTranslateMessage(MSG* msg) {
  // Moves are relayed to the tooltip only while the pointer is over an area and the control
  // exists.
  if (msg->message == WM_MOUSEMOVE && m_nHover != 0 && m_tooltip.IsWindow()) m_tooltip.RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

void CSkinPanel::LayOverFrame(COLORREF key) {
  MakeColorKeyed(m_hWnd, key);
  // The pop-up style is swapped for the child style, and the panel is then sized to the frame's
  // client width and height at (0, 0).
  SetWindowLongW(m_hWnd, GWL_STYLE, (GetWindowLongW(m_hWnd, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
  if (HWND frame = Frame()) {
    RECT client;
    ::GetClientRect(frame, &client);
    SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CSkinPanel::CoverFrame(COLORREF key) {
  MakeColorKeyed(m_hWnd, key);
  if (HWND frame = Frame()) {
    RECT r;
    ::GetWindowRect(frame, &r);
    // The frame's window rectangle is in screen coordinates, which the pop-up panel's SetWindowPos
    // also takes.
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

bool CSkinPanel::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_NCHITTEST:
      // Without hit-through, the default hit test applies.
      if (!m_bHitThrough) return CDialog::OnMessage(e);
      e.result = HTTRANSPARENT;
      return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      if (HWND frame = Frame()) {
        // The frame's answer is returned as the panel's result; with no frame, the message gets
        // default handling.
        e.result = ::SendMessageW(frame, e.message, e.wParam, e.lParam);
        return true;
      }
      return false;
    default:
      return CDialog::OnMessage(e);
  }
}

// The frame the panel was created over. (The system's parent may be another
// window: a frame that carries the child style passes its own owner on.)
HWND CSkinPanel::Frame() const {
  return m_pParentWnd && m_pParentWnd->m_hWnd ? m_pParentWnd->m_hWnd : ::GetParent(m_hWnd);
}
