// The frame window and the panel window every skinned window stands on.
//
// A frame (CSkinFrame) owns its pictures (ids 1..n, loaded when it reads its
// skin section), keeps its base look as a PieceList, and has a list of hot
// areas: pointing at an area shows the area's tooltip and pointed-at piece,
// leaving the frame clears them. A frame that wants this calls, in its own
// OnMessage, CSkinFrame::OnMessage for what it does not handle itself.
// A panel (CSkinPanel) is colour-keyed and laid over its frame.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <vector>

#include "skin/frame_layout.h"
#include "skin/win/skin_paint.h"
#include "win/wnd.h"

class CSkinFrame : public CDialog {
 public:
  CSkinFrame(UINT templateId, FrameKind kind, CWnd* parent = nullptr);
  ~CSkinFrame() override;

  // Input of the frame ready (mouse handled) or not.
  bool m_bInputReady = true;
  int HoverArea() const { return m_nHover; }
  // The area under a point of the client area (0 for none). A click acts on
  // the area it lands on: under Wine the pointed-at area may have been dropped
  // by a late WM_MOUSELEAVE of an earlier exit while the pointer is back.
  int AreaAt(POINT client) const;

 protected:
  // Pictures: the frame owns them; id 0 means none.
  void SetPicture(int id, Gdiplus::Bitmap* picture);
  Gdiplus::Bitmap* Picture(int id) const;
  void ReleasePictures();

  // Composes the base pieces, plus one pointed-at piece when given.
  BOOL Repaint(const FramePiece* hover = nullptr);
  // The frame has a tooltip over its whole area. The control itself is made
  // when the pointer first enters a hot area, so that a program nobody points
  // at never loads the common controls.
  void CreateTooltip() { m_bWantsTooltip = true; }

  // Hover handling of the hot areas. The area under the pointer changed
  // (called before the look changes; with 0 when the pointer left the frame).
  virtual void OnAreaChanged(int area) {}
  // Drawn over the pieces at every repaint (a frame's list or scroll bar).
  virtual void PaintOver(Gdiplus::Graphics& graphics) {}
  virtual bool HasPaintOver() const { return false; }
  void ClearHover() { m_bHoverShown = m_bTracking = false; }

  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The panel laid over the frame, kept above it: the frame puts it back on
  // top whenever the frame itself moves in the z-order (its activation, say).
  // A frame whose variant adds the child style passes its owner on, so the
  // system no longer keeps an owned panel above it.
  CWnd* m_pCarriedPanel = nullptr;
  void RaiseCarriedPanel();
  PieceList m_pieces;
  std::vector<HotArea> m_areas;
  // Pointing outside the hot areas shows the move cursor (the frame is dragged from anywhere).
  bool m_bDragAnywhere = true;
  CToolTipCtrl m_tooltip;

 private:
  void OnMouseMove(WndEvent& e);
  void OnMouseHover();
  void OnMouseLeave();
  void MakeTooltip();
  const HotArea* Area(int id) const;

  bool m_bWantsTooltip = false;

  FrameKind m_kind;
  std::vector<Gdiplus::Bitmap*> m_pictures;
  int m_nHover = 0;
  bool m_bHoverShown = false;
  bool m_bTracking = false;
};

class CSkinPanel : public CDialog {
 public:
  using CDialog::CDialog;
  // Makes the panel colour-keyed by `key`, a child of its frame and lays it
  // exactly over the frame's client area.
  void LayOverFrame(COLORREF key);
  // Makes the panel colour-keyed by `key` and lays it over the frame's window
  // rectangle, staying a pop-up (no WS_CHILD).
  void CoverFrame(COLORREF key);

 protected:
  HWND Frame() const;
  // The see-through parts of the panel belong to the frame: mouse messages
  // that reach the panel itself there go on to the frame (where the system
  // delivers input by window rectangle and not by the key colour).
  bool OnMessage(WndEvent& e) override;
  // A pop-up panel (not a child of its frame) lets its own surface be hit
  // through (HTTRANSPARENT): clicks on its key colour reach the frame below
  // with the frame's own pointer tracking (close button, dragging).
  bool m_bHitThrough = false;
};
