// The skin selection dialog: a skinned frame docked above the main window
// with two tabs (bar styles), the list of installed skins with previews and a
// skinned scroll bar; its panel carries the confirm button "确定换肤".
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwnd/win/drag_window.h"
#include "skin/exskin_layout.h"
#include "skin/win/skin_frame.h"
#include "skin/win/zunpa_controls.h"

class CzunpaDlgExskin;

class CzunpaDlgExskinFunc : public CSkinPanel {
 public:
  explicit CzunpaDlgExskinFunc(CzunpaDlgExskin* frame);
  ~CzunpaDlgExskinFunc() override;

  std::string m_strSelectedFolder;  // folder of the entry clicked last
  int m_nSelectedStyle = 0;         // list of the entry clicked last (0 normal, 1 owner-drawn)
  int m_nActiveStyle = 0;           // profile skin/style

  void ApplySkin();
  void ReadPanelProfile();

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  void ReadSkin();
  void Layout();
  void CloseAndReopenChannel();

  CzunpaDlgExskin* m_pFrame;
  ExskinPanelSkin m_skin;
  HBITMAP m_hButton = nullptr;
  HBRUSH m_hKeyBrush = nullptr;
  CzunpaBtn m_btnOk;
};

class CzunpaDlgExskin : public CSkinFrame {
 public:
  CzunpaDlgExskin();
  ~CzunpaDlgExskin() override;

  int m_nOffX = 0, m_nOffY = 0;  // docking offsets (the bar's offx, offyrich)
  CzunpaDlgExskinFunc m_panel;

  // For tests and the screenshots: the lists as enumerated.
  const SkinList& List(int style) const { return m_lists[style].list; }
  int CurrentTab() const { return m_nTab; }

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void PaintOver(Gdiplus::Graphics& graphics) override;
  bool HasPaintOver() const override { return true; }

 private:
  struct StyleList {
    SkinList list;
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> previews;
  };

  void ReadSkin();
  void EnumerateSkins();
  void SyncSelectionWithProfile();
  void BuildBasePieces();
  void PaintSkinList(Gdiplus::Graphics& graphics);
  void PaintScrollBar(Gdiplus::Graphics& graphics);
  void OnShow();
  void OnMove();
  bool OnMouseMove(WndEvent& e);
  void OnLButtonDown(POINT point);
  void OnMouseWheel(int delta, POINT screen);
  void OnReskin();
  void CloseAndReopenChannel();
  int PointedEntry() const;
  // The pointed-at part the look is painted for: told before each repaint
  // for a new part (the frame's own pointed-at area changes after it), so
  // moving onto the background repaints with nothing pointed at.
  void OnAreaChanged(int area) override { m_nPointed = area; }
  int m_nPointed = 0;
  StyleList& Current() { return m_lists[m_nTab]; }

  ExskinSkin m_skin;
  StyleList m_lists[2];
  ScrollMetrics m_metrics;
  int m_nTab = 0;
  int m_nGrab = 0;
  bool m_bShown = false;
  bool m_bSkinsRead = false;  // when the window is made
  CDragWindow m_drag;
};
