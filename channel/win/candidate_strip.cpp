/*
 * A child window that paints candidate thumbnails into slots defined by the skin and turns clicks
 * and keys into choices. Layout sizes m_thumbs to the wanted slot count, and SetThumbnail fills
 * slots as candidates arrive. Only filled slots are drawn, clickable or reachable by keys. Choose
 * reports the slot through m_onChoose, or -1 when the marked slot is chosen again, and leaves
 * marking to the panel's call to Mark. m_nCursor is the keyboard position and m_nMarked the shown
 * candidate.
 */
#include "channel/win/candidate_strip.h"

#include <algorithm>

#include "channel/win/picture_decode.h"

namespace {

constexpr UINT kStripId = 1020;

Gdiplus::Rect ToGdi(const SkinRect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

}  // namespace

CCandidateStrip::~CCandidateStrip() {
  if (m_hWnd) DestroyWindow();
}

void CCandidateStrip::Layout(CWnd* panel, const CandidateStripSkin& skin, COLORREF key, int wanted) {
  m_skin = skin;
  m_crKey = key;
  const SkinRect& r = skin.place;
  // The window is created only the first time; if that creation fails, the strip gets no slots and
  // no layout.
  if (!m_hWnd && !CreateEx(0, "", WS_CHILD | WS_TABSTOP, {r.left, r.top, r.right, r.bottom}, panel->m_hWnd, kStripId))
    return;
  // The count is clamped to 0 and to the skin's slot count; resizing keeps the thumbnails in the
  // slots that remain.
  m_thumbs.resize(std::min(std::max(wanted, 0), CandidateSlotCount(skin)));
  LoadMarkPicture();
  SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // SW_SHOWNA shows the strip without activating it.
  ShowWindow(skin.present && wanted > 0 ? SW_SHOWNA : SW_HIDE);
  Invalidate(FALSE);
}

void CCandidateStrip::LoadMarkPicture() {
  m_mark = m_skin.mark.empty() ? nullptr : DecodePictureFile(m_skin.mark);
}

void CCandidateStrip::Clear() {
  for (auto& thumb : m_thumbs) thumb.reset();
  // The slot count stays the same, so slots keep their places for the next sentence.
  m_nMarked = m_nCursor = -1;
  if (m_hWnd) Invalidate(FALSE);
}

void CCandidateStrip::SetThumbnail(int slot, std::unique_ptr<Gdiplus::Bitmap> thumbnail) {
  // A null thumbnail or an out-of-range slot is ignored, leaving the slot as it was.
  if (slot < 0 || slot >= static_cast<int>(m_thumbs.size()) || !thumbnail) return;
  m_thumbs[slot] = std::move(thumbnail);
  if (m_hWnd) Invalidate(FALSE);
}

bool CCandidateStrip::HasPicture(int slot) const {
  return slot >= 0 && slot < static_cast<int>(m_thumbs.size()) && m_thumbs[slot];
}

void CCandidateStrip::Mark(int slot) {
  // Marking an empty slot falls back to -1, which stands for the first picture.
  m_nMarked = HasPicture(slot) ? slot : -1;
  if (m_hWnd) Invalidate(FALSE);
}

RECT CCandidateStrip::SlotScreenRect(int slot) const {
  SkinRect r = SlotRect(slot);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  // Without a window, the rectangle stays in the strip's own coordinates.
  if (m_hWnd) MapWindowPoints(m_hWnd, nullptr, corners, 2);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CCandidateStrip::Choose(int slot) {
  if (!HasPicture(slot)) return;
  m_nCursor = slot;
  // Example: with slot 2 marked, choosing slot 2 again reports -1, so the first picture is shown.
  if (m_onChoose) m_onChoose(slot == m_nMarked ? -1 : slot);
}

int CCandidateStrip::NextFilled(int from, int step) const {
  // Example: with slots [picture, empty, picture], starting from 0 with step 1 gives 2; starting
  // from 2 gives 2, since nothing lies beyond it.
  for (int slot = from + step; slot >= 0 && slot < static_cast<int>(m_thumbs.size()); slot += step)
    if (HasPicture(slot)) return slot;
  return from;
}

void CCandidateStrip::Paint(HDC dc) {
  RECT client = GetClientRect();
  const int w = client.right, h = client.bottom;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP surface = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(memory, surface);
  {
    // The Graphics object lives only in this block, so it is gone before the buffer is copied and
    // released.
    Gdiplus::Graphics g(memory);
    // The key colour: the skin's own strip shows through between the thumbnails.
    g.Clear(Gdiplus::Color(255, GetRValue(m_crKey), GetGValue(m_crKey), GetBValue(m_crKey)));
    const bool focused = ::GetFocus() == m_hWnd;
    for (int slot = 0; slot < static_cast<int>(m_thumbs.size()); ++slot) {
      if (!m_thumbs[slot]) continue;  // not arrived or failed: an empty slot, no box
      const SkinRect r = SlotRect(slot);
      if (slot == m_nMarked) {
        const int m = kCandidateMarkWidth;
        // The frame reaches kCandidateMarkWidth past each side and is drawn first, so the
        // thumbnail covers all of it but the border.
        const Gdiplus::Rect frame(r.left - m, r.top - m, r.Width() + 2 * m, r.Height() + 2 * m);
        if (m_mark) {
          g.DrawImage(m_mark.get(), frame);
        } else {
          Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(m_skin.markColour), GetGValue(m_skin.markColour),
                                                   GetBValue(m_skin.markColour)));
          g.FillRectangle(&brush, frame);
        }
      }
      g.DrawImage(m_thumbs[slot].get(), ToGdi(r));
      if (focused && slot == m_nCursor) {
        RECT focus = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        DrawFocusRect(memory, &focus);
      }
    }
  }
  BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(surface);
  DeleteDC(memory);
}

BOOL CCandidateStrip::PreTranslateMessage(MSG* msg) {
  // Only key presses aimed at the strip itself are handled.
  if (msg->message != WM_KEYDOWN || msg->hwnd != m_hWnd) return FALSE;
  switch (msg->wParam) {
    case VK_LEFT:
    case VK_RIGHT: {
      const int step = msg->wParam == VK_LEFT ? -1 : 1;
      // From a filled slot, the arrows move to the next filled slot in that direction and stay put
      // at the ends.
      m_nCursor = HasPicture(m_nCursor) ? NextFilled(m_nCursor, step) : NextFilled(step < 0 ? 0 : -1, 1);
      Invalidate(FALSE);
      return TRUE;
    }
    case VK_RETURN:
    case VK_SPACE:
      // Choose ignores a cursor that is -1 or on an empty slot.
      Choose(m_nCursor);
      return TRUE;
    default:
      return FALSE;  // the panel's keys (Ctrl+C and the like) go on
  }
}

bool CCandidateStrip::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      Paint(dc);
      EndPaint(m_hWnd, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      // A nonzero result skips erasing; Paint covers the whole client area, which avoids flicker.
      e.result = TRUE;
      return true;
    case WM_LBUTTONDOWN: {
      const POINT at = e.Point();
      const int slot = CandidateSlotAt(m_skin, at.x, at.y, static_cast<int>(m_thumbs.size()));
      if (!HasPicture(slot)) return true;
      // The strip takes the focus first, so the focus rectangle appears on the chosen slot.
      SetFocus();
      Choose(slot);
      return true;
    }
    case WM_GETDLGCODE:
      // Asking for arrows and characters keeps the dialog from using these keys to move between
      // controls.
      e.result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Gaining the focus puts the cursor on the first filled slot if it is not on one. Both
      // messages repaint for the focus rectangle, and returning false lets the default handling
      // run.
      if (e.message == WM_SETFOCUS && !HasPicture(m_nCursor)) m_nCursor = NextFilled(-1, 1);
      Invalidate(FALSE);
      return false;
    default:
      return false;
  }
}
