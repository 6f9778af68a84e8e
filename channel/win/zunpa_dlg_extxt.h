// The replace-text dialog of a picture gift panel: a small skinned frame
// placed relative to the channel panel, and its panel with the input box for
// the new sentence (limited to what the template takes) and the OK button.
#pragma once

#include <windows.h>

#include <string>

#include "channel/dialog_layout.h"
#include "channel/win/panel_dialog.h"
#include "skin/win/zunpa_controls.h"

class CzunpaDlgExtxtFunc : public CPanelDialogPanel {
 public:
  CzunpaDlgExtxtFunc();
  ~CzunpaDlgExtxtFunc() override;

  std::string m_strText;     // the sentence of the last confirmed run
  bool m_bConfirmed = false;  // this run ended by OK with a sentence
  int m_nMaxLength = 15;     // given by the channel panel before the dialog runs
  std::string m_strPrompt;   // "字数不可超过%d"
  CzunpaEdit m_edtInput;
  CzunpaBtn m_btnOk;

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  void ReadSkin();
  void Layout();
  void OnOk();

  ExtxtPanelSkin m_skin;
  HBITMAP m_hButton = nullptr;
};

class CzunpaDlgExtxt : public CPanelDialogFrame {
 public:
  explicit CzunpaDlgExtxt(CWnd* owner = nullptr);

  CzunpaDlgExtxtFunc m_panel;
  int m_nResult = 0;  // 0 confirmed, 1 cancelled
  // The run ended by OK with a sentence (a run ended any other way, even
  // with the result flag still 0, is no confirmation).
  bool Confirmed() const { return m_nResult == 0 && m_panel.m_bConfirmed; }

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  SkinRect ReadSkin() override;
  void Cancel();

  ExtxtSkin m_skin;
};
