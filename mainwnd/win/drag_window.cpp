/*
 * Drags a window by drawing an inverted outline on the desktop instead of moving the window live.
 * Attach sets the window; Begin captures the mouse and hides the cursor; each Move erases the last
 * outline and draws the new one while shifting the stored window rectangle by the same amount; End
 * erases the outline, restores the cursor and capture, and places the window at the stored
 * rectangle. Move and End do nothing before Begin.
 */
#include "mainwnd/win/drag_window.h"

namespace {

// An inverted frame `width` pixels wide (the dithered drag rectangle of the class library's DrawDragRect).
void InvertFrame(HDC dc, const RECT& r, int width) {
  // Alternating rows give a checkerboard, so the frame is dithered and a second PATINVERT with the
  // same brush restores the pixels exactly.
  static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, pattern);
  HBRUSH brush = CreatePatternBrush(bits);
  HGDIOBJ old = SelectObject(dc, brush);
  int w = r.right - r.left, h = r.bottom - r.top;
  // The top and bottom strips span the full width while the side strips skip the corners, so no
  // pixel is inverted twice.
  PatBlt(dc, r.left, r.top, w, width, PATINVERT);
  PatBlt(dc, r.left, r.bottom - width, w, width, PATINVERT);
  PatBlt(dc, r.left, r.top + width, width, h - 2 * width, PATINVERT);
  PatBlt(dc, r.right - width, r.top + width, width, h - 2 * width, PATINVERT);
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteObject(bits);
}

}  // namespace

void CDragWindow::DrawOutline(const RECT* rect, const RECT* last) {
  HDC dc = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  if (!dc) dc = GetWindowDC(GetDesktopWindow());
  // The old frame is inverted again first, which restores the screen under it before the new frame
  // is drawn.
  if (last) InvertFrame(dc, *last, 2);
  if (rect) InvertFrame(dc, *rect, 2);
  ReleaseDC(GetDesktopWindow(), dc);
}

void CDragWindow::Begin(const RECT& dragRect, POINT screenPoint) {
  SetCapture(m_hWnd);
  m_rcDrag = dragRect;
  GetWindowRect(m_hWnd, &m_rcWindow);
  m_ptLast = screenPoint;
  ShowCursor(FALSE);
  m_bDragging = true;
  m_bDrawn = false;
}

void CDragWindow::Move(POINT screenPoint) {
  // An unmoved point is ignored, so nothing is redrawn.
  if (!m_bDragging || (screenPoint.x == m_ptLast.x && screenPoint.y == m_ptLast.y)) return;
  RECT last = m_rcDrag;
  int dx = screenPoint.x - m_ptLast.x, dy = screenPoint.y - m_ptLast.y;
  OffsetRect(&m_rcDrag, dx, dy);
  OffsetRect(&m_rcWindow, dx, dy);
  // The first Move has no outline on screen yet, so it only draws.
  DrawOutline(&m_rcDrag, m_bDrawn ? &last : nullptr);
  m_bDrawn = true;
  m_ptLast = screenPoint;
}

void CDragWindow::End() {
  if (!m_bDragging) return;
  m_bDragging = false;
  ShowCursor(TRUE);
  ReleaseCapture();
  // Inverting the last outline once more removes it.
  if (m_bDrawn) DrawOutline(nullptr, &m_rcDrag);
  m_bDrawn = false;
  SetActiveWindow(m_hWnd);
  // Only the position changes; m_rcWindow moved with every Move, so it is the start rectangle
  // shifted by the whole mouse offset.
  SetWindowPos(m_hWnd, nullptr, m_rcWindow.left, m_rcWindow.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}
