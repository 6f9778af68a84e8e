// The hotkey settings dialog (template 176): the user presses the new chord in
// one of its two boxes; it refuses the editing shortcuts and the other box's
// chord, and saves the chords to the profile on OK (or after asking on close).
#pragma once

#include <windows.h>

#include "mainwnd/hotkey_rules.h"
#include "skin/win/zunpa_controls.h"
#include "win/wnd.h"

// The program profile's hotkey values (section "config" of the application object).
zunpa::HotkeyProfile AppHotkeyProfile();
// The chord as the user reads it, with the keyboard layout's key names.
std::string ChordDisplayText(const zunpa::HotkeyChord& chord);

class CHotKeySetDlg : public CDialog {
 public:
  explicit CHotKeySetDlg(CWnd* parent = nullptr);

  zunpa::HotkeyChords m_chords;  // the chords being edited
  bool m_bChanged = false;
  bool m_bAltDown = false;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  bool OnMessage(WndEvent& e) override;

 private:
  void DoDataExchange();
  bool OnKeyDown(const MSG& msg);
  void ShowChords();
  void OnRestoreDefaults();
  void OnOk();
  void OnDestroy();
  void Save();

  CzunpaLbl m_help;
  CzunpaLbl m_instruction;
};
