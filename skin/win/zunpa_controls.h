// The owner-drawn controls of the skinned windows: picture button, input box,
// label, pop-up menu and a file dialog that reports itself to the main window.
// Each only draws and tracks the mouse; the owner gives it pictures, pieces
// and colours from the skin and places it.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "skin/skin_layout.h"
#include "win/wnd.h"

// Pointed-at tracking shared by the button, the input box and the label.
struct MouseTracking {
  bool pointed = false;
  bool tracking = false;
  // Handles WM_MOUSEMOVE / WM_MOUSEHOVER / WM_MOUSELEAVE; false lets the
  // message go on to the default handling too.
  bool Handle(CWnd& control, WndEvent& e);
};

class CzunpaBtn : public CWnd {
 public:
  HBITMAP m_hPicture = nullptr;  // shared by the owner's buttons, not owned
  SkinRect m_rcNormal, m_rcHover, m_rcUnable, m_rcPress;
  MouseTracking m_mouse;

  // Pieces and place from a button element of the skin.
  void SetSkin(HBITMAP picture, const SkinButton& button);

 protected:
  bool OnMessage(WndEvent& e) override;
  bool OnReflect(WndEvent& e) override;
  virtual void DrawItem(const DRAWITEMSTRUCT& item);
};

class CzunpaEdit : public CWnd {
 public:
  ~CzunpaEdit() override;
  CWnd* m_pOwner = nullptr;
  int m_nLimit = 0xFFFF;
  COLORREF m_crText = 0, m_crTextHover = 0, m_crBack = 0xFFFFFF, m_crBack2 = 0xFFFFFF;
  MouseTracking m_mouse;

  // Centres one line of text vertically in the box (formatting rectangle).
  void CenterVertically();

 protected:
  bool OnMessage(WndEvent& e) override;
  bool OnReflect(WndEvent& e) override;

 private:
  void OnChange();
  // Drops what the box does not take (text_limit.h) and tells the user when
  // characters the picture cannot show were dropped; true when it changed the text.
  bool CleanText();
  void NoteDroppedCharacters();
  void Paste();
  std::string m_strLast;     // last accepted text
  std::string m_strCurrent;  // text read at the last change
  bool m_bUpdating = false;
  bool m_bWarned = false;
  bool m_bNoting = false;  // the note about dropped characters is up
  HBRUSH m_hBackBrush = nullptr;
};

class CzunpaLbl : public CWnd {
 public:
  COLORREF m_crText = 0, m_crTextHover = 0;
  MouseTracking m_mouse;

 protected:
  bool OnMessage(WndEvent& e) override;
  bool OnReflect(WndEvent& e) override;
};

class CzunpaMenu {
 public:
  ~CzunpaMenu();
  // Loads menu resource `resourceId`, takes its sub-menu at `position` and makes every item owner-drawn.
  bool Load(UINT resourceId, int position);
  HMENU SubMenu() const { return m_hSub; }

  // Skin section "menu" (keeps the colours when the section is missing).
  void ReadColours();
  void MeasureItem(MEASUREITEMSTRUCT& item) const;
  void DrawItem(const DRAWITEMSTRUCT& item) const;

  COLORREF m_crBorder = 0, m_crBg = 0xFFFFFF, m_crHover = 0, m_crText = 0, m_crTextHover = 0;
  int m_nItemHeight = 0, m_nSeparatorHeight = 0, m_nTotalHeight = 0, m_nItemWidth = 100;

 private:
  void MakeOwnerDrawn(HMENU menu, bool subMenu);
  HMENU m_hMenu = nullptr;
  HMENU m_hSub = nullptr;
  std::deque<std::wstring> m_texts;  // item data of the owner-drawn items
};

// The open/save file dialog; while open, the main window knows it (WM_USER+14).
class CzunpaFileDlg {
 public:
  CzunpaFileDlg(bool open, const std::string& defaultExt, const std::string& fileName, const std::string& filter,
                HWND owner);
  INT_PTR DoModal();
  std::string GetPathName() const { return m_strPath; }

 private:
  static UINT_PTR CALLBACK Hook(HWND dialog, UINT message, WPARAM w, LPARAM l);
  bool m_bOpen;
  std::wstring m_defaultExt, m_filter;
  std::wstring m_file;
  HWND m_hOwner;
  std::string m_strPath;
};
