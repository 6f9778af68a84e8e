// The copy settings dialog shown before a channel panel copies its picture:
// a skinned frame with the reminder (part of the skin's picture) and, on the
// picture chat channel, the help and hotkey settings links; its panel holds
// the "do not remind me again" check box and the OK button.
#pragma once

#include <windows.h>

#include "channel/dialog_layout.h"
#include "mainwnd/win/hotkey_set_dlg.h"
#include "channel/win/panel_dialog.h"
#include "skin/win/zunpa_controls.h"

class CzunpaDlgCopySetFunc : public CPanelDialogPanel {
 public:
  CzunpaDlgCopySetFunc();
  ~CzunpaDlgCopySetFunc() override;

  int m_nRemind = 1;        // 1: show the dialog before copying; the check box shows its negation
  bool m_bEnabled = true;   // clear while the hotkey settings run from the frame's link
  CzunpaBtn m_btnOk;

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  void ReadSkin();
  void Layout();
  void ReskinOrClose();
  void OnOk();
  HWND Check() const;  // the check box

  CopySetPanelSkin m_skin;
  HBITMAP m_hButton = nullptr;
};

class CzunpaDlgCopySet : public CPanelDialogFrame {
 public:
  explicit CzunpaDlgCopySet(CWnd* owner = nullptr);

  int m_nChannel = 0;   // 0 picture chat, 1 picture gift
  CzunpaDlgCopySetFunc m_panel;
  CHotKeySetDlg m_dlgHotKey;
  bool m_bCopyMode = true;  // clear while the hotkey settings run

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  SkinRect ReadSkin() override;
  void OnLink(POINT point);
  void EndHotkeySettings();
  void OnSysClose();

  CopySetSkin m_skin;
};
