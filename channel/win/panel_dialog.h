// What the small dialogs run over a channel panel (replace text, copy
// settings) share: a skinned frame placed by its skin from the channel
// panel's top-left corner, shown before its panel, and a colour-keyed panel
// laid over it that lets clicks on its key colour through to the frame.
#pragma once

#include <windows.h>

#include "skin/skin_layout.h"
#include "skin/win/skin_frame.h"
#include "skin/win/zunpa_controls.h"

// The look of the channel panels' input boxes: owner, colours, place and the
// text centred vertically.
void PlaceInputBox(CzunpaEdit& box, CWnd* owner, const SkinRect& place);

class CPanelDialogPanel : public CSkinPanel {
 public:
  explicit CPanelDialogPanel(UINT templateId);
  ~CPanelDialogPanel() override;

 protected:
  // The key colour (its brush paints the panel's own background).
  void SetKeyColour(COLORREF key);
  COLORREF KeyColour() const { return m_crKey; }
  bool OnMessage(WndEvent& e) override;

  HBRUSH m_hKeyBrush = nullptr;

 private:
  COLORREF m_crKey = 0;
};

class CPanelDialogFrame : public CSkinFrame {
 public:
  RECT m_rcOwner = {};  // the channel panel's window rectangle; the dialog's own place once placed

 protected:
  CPanelDialogFrame(UINT templateId, FrameKind kind, CWnd* owner, CSkinPanel& panel, UINT panelTemplate);
  // Reads the frame's part of the skin (pictures, pieces, areas); the
  // dialog's rectangle as the skin gives it.
  virtual SkinRect ReadSkin() = 0;
  // Reads the skin, moves the frame to its place, shows and paints it, then
  // creates or focuses the panel, shows it and has it lay itself out.
  void Place();
  // Painting, the panel following the frame, closing, re-placing, activation.
  bool OnMessage(WndEvent& e) override;

 private:
  CSkinPanel& m_panelWnd;
  UINT m_nPanelTemplate;
};
