// The channel frame: the layered window that draws one channel's skin
// (background, title, close button) docked above the main window. It moves
// together with the main window and carries the channel's panel over itself.
#pragma once

#include <windows.h>

#include "channel/channel_frame_layout.h"
#include "mainwnd/win/drag_window.h"
#include "skin/win/skin_frame.h"

class CzunpaDlgChnnl : public CSkinFrame {
 public:
  CzunpaDlgChnnl();

  int m_nChannel = kChannelChat;  // set by the main window before each showing
  int m_nOffX = 0, m_nOffY = 0;   // docking offsets (the main window's offx, offyrich)
  // The panel laid over the frame; moved, shown and told along with it.
  CWnd* m_pPanel = nullptr;
  // True while the panel runs a hotkey request: no dragging then.
  bool m_bHotkeyRequest = false;

  const ChannelFrameSkin& Skin() const { return m_skin; }

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  void ReadSkin();
  void LayoutAndPaint();
  void OnMove();
  void OnShow();
  void OnLButtonDown(POINT client);
  void OnMouseMove(WndEvent& e);
  void OnClose(WndEvent& e);
  void OnReskin();
  void CloseAndTellMainWindow();

  ChannelFrameSkin m_skin;
  CDragWindow m_drag;
  bool m_bShown = false;
};
