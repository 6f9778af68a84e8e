// The channel frame: the layered window that draws one channel's skin
// (background, title, close button) docked above the main window. It moves
// together with the main window and carries the channel's panel over itself.
#pragma once

#include <windows.h>

#include "channel/channel_frame_layout.h"
#include "channel/win/zunpa_dlg_chnnl_func.h"
#include "mainwnd/win/drag_window.h"
#include "skin/win/skin_frame.h"

class CzunpaDlgChnnl : public CSkinFrame {
 public:
  CzunpaDlgChnnl();

  int m_nChannel = kChannelChat;  // set by the main window before each showing
  int m_nOffX = 0, m_nOffY = 0;   // docking offsets (the main window's offx, offyrich)
  // The panel laid over the frame; moved, shown and told along with it.
  CzunpaDlgChnnlFunc m_dlgFunc;
  CWnd* m_pPanel = &m_dlgFunc;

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
  void CreatePanel();
  void ShowPanel();

  ChannelFrameSkin m_skin;
  CDragWindow m_drag;
  bool m_bShown = false;
};
