// The ring-song window: a skinned frame (nine-part border, title, buttons)
// that moves alone, normal or over the whole work area, and its panel with
// the ring-song site. The panel hosts the system's WebBrowser control; where
// the system has no browser engine it shows, in the skin's look, a short
// message and a button that opens the site in the user's default browser.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

#include "mainwnd/ring_layout.h"
#include "mainwnd/win/drag_window.h"
#include "mainwnd/win/web_host.h"
#include "skin/win/skin_frame.h"
#include "skin/win/zunpa_controls.h"

class CzunpaDlgLing;

class CzunpaDlgLingFunc : public CDialog {
 public:
  explicit CzunpaDlgLingFunc(CzunpaDlgLing* frame);
  ~CzunpaDlgLingFunc() override;

  std::string m_strAddress;  // the page the panel shows
  // Back to the site's first page.
  void GoHome();
  bool HasBrowser() const { return m_web.Created(); }
  // The look of the page without a browser follows the skin.
  void Reskin();

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  void CreateFallback();
  void LayoutFallback();
  void MakeButtonPicture();
  void PaintBackground(HDC dc);
  void Navigate(const std::string& address);

  CzunpaDlgLing* m_pFrame;
  CWebHost m_web;
  CzunpaLbl m_message;
  CzunpaBtn m_button;
  HBITMAP m_hButton = nullptr;
  HFONT m_hFont = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> m_background;
  COLORREF m_crText = 0;
};

class CzunpaDlgLing : public CSkinFrame {
 public:
  CzunpaDlgLing();

  bool Fullscreen() const { return m_bFullscreen; }
  const RingSkin& Skin() const { return m_skin; }

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  void ReadSkin();
  void LayoutPieces();
  void Centre();
  void ApplyState();
  void PlacePanel();
  void OnShow(WndEvent& e);
  void OnLButtonDown(POINT client);
  void OnMouseMove(WndEvent& e);
  void OnReskin();
  void HideAndTellMainWindow();

  RingSkin m_skin;
  RingFullscreen m_full;
  bool m_bFullscreen = false;
  CDragWindow m_drag;
  CzunpaDlgLingFunc m_panel;
};
