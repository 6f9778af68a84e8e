// The drag outline: while the bar is dragged, an inverted frame of the bar and
// its docked window follows the mouse; the bar moves when the button is released.
#pragma once

#include <windows.h>

class CDragWindow {
 public:
  void Attach(HWND window) { m_hWnd = window; }
  // Starts dragging `dragRect` (screen) from the screen point.
  void Begin(const RECT& dragRect, POINT screenPoint);
  void Move(POINT screenPoint);
  // Ends the drag and moves the window to where the outline ended.
  void End();
  bool Dragging() const { return m_bDragging; }

 private:
  void DrawOutline(const RECT* rect, const RECT* last);
  HWND m_hWnd = nullptr;
  RECT m_rcDrag = {};
  RECT m_rcWindow = {};
  POINT m_ptLast = {};
  bool m_bDragging = false;
  bool m_bDrawn = false;
};
