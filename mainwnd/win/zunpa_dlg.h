// The main window: the skinned bar with the channel buttons, the switchboard
// of the program's window messages, the tray icon and the main menu. Run by
// the application object as the modal main dialog; closing it ends the program.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "channel/win/zunpa_dlg_chnnl.h"
#include "mainwnd/bar_layout.h"
#include "mainwnd/hotkey_rules.h"
#include "mainwnd/win/drag_window.h"
#include "mainwnd/win/hotkey_set_dlg.h"
#include "mainwnd/win/zunpa_dlg_about.h"
#include "mainwnd/win/zunpa_dlg_exskin.h"
#include "mainwnd/win/zunpa_dlg_ling.h"
#include "skin/win/skin_frame.h"
#include "skin/win/zunpa_controls.h"

class CzunpaDlg : public CSkinFrame {
 public:
  CzunpaDlg();
  ~CzunpaDlg() override;

  // Channel mode (BarMode) and the mode to return to.
  int m_nMode = kModeNone;
  int m_nRememberedMode = kModeNone;
  bool m_bShownByHotkey = false;

  void ToTray();
  LRESULT OnShowTask(WPARAM id, LPARAM mouse);
  void OnMenutrayTowindow();
  LRESULT LoadMainMenu(POINT client);

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnAreaChanged(int area) override {}

 private:
  // Skin and look.
  void ReadSkin(bool all);
  void ReadLaterPictures();
  void SetIcons();
  void LayoutAndPaint();
  void Reskin();
  // The window of a channel mode (kModeChat, kModeGift, kModeRing) or the skin
  // selection (kOwnedSkinWindow), made on first use; null when it cannot be made.
  static constexpr int kOwnedSkinWindow = -2;
  HWND OwnedWindow(int window);
  void TellDockingOffsets();
  void ReturnHome(bool checking);
  SkinRect WorkArea() const;

  // Handlers (one per message; the table in OnMessage).
  void OnCreate();
  void OnPaint();
  void OnLButtonDown(POINT point);
  void OnLButtonUp();
  void OnMouseMove(WndEvent& e);
  void OnMove(POINT client);
  void OnClose(WndEvent& e);
  void OnSetMode(int mode);
  void OnReopenChannel();
  void OnCopyData(const COPYDATASTRUCT* data);
  void OnDisplayChange();
  void OnInputReady(bool ready);
  void OnBringDialogsToTop();
  void OnDestroy();
  bool OnCommand(UINT id);
  void OnTagLibrariesReplaced();

  // The global hotkeys (hotkeys.cpp).
  void RegisterHotkeys();
  void UnregisterHotkeys();
  void OnHotKey(UINT modifiers, UINT key);
  void OnHotkeyPosted(WPARAM wParam, LPARAM lParam);
  void ToggleByHotkey();
  void OnPictureHotkey();  // picture_hotkey.cpp
  bool PictureFromChatText(const std::string& text);
  void OpenHotkeySettings();
  void OnCloseHotkeySettings();

  // Channel buttons and the windows they open.
  void ToggleChannel(int mode, bool reopenOnly);
  void OpenSkinSelection();
  void BeginDrag(POINT client);
  void ToggleAutoStart();
  // The user picture and the referral button.
  void ReplaceUserFace();
  void RecommendFriend();
  void RemoveTrayIcon();
  NOTIFYICONDATAW TrayData() const;

  BarSkin m_skin;
  int m_faceWidth = 0, m_faceHeight = 0, m_exfaceWidth = 0, m_exfaceHeight = 0;
  bool m_bHotkeysEnabled = true;
  bool m_bHotkeyBusy = false;  // a picture hotkey is being handled
  zunpa::HotkeyChords m_hotkeys;
  int m_nMainKeyId = 0, m_nPictureKeyId = 0;  // registration identifiers (from global atoms)
  CHotKeySetDlg m_hotKeySetDlg;
  HWND m_hFileDialog = nullptr;  // registered by WM_USER+14
  CDragWindow m_drag;
  CzunpaMenu m_menu;
  HICON m_hIcon = nullptr, m_hSmallIcon = nullptr;
  SkinRect m_work;
  CzunpaDlgAbout m_dlgAbout;
  CzunpaDlgExskin m_dlgExskin;
  CzunpaDlgLing m_dlgLing;
  bool m_bLaterPicturesRead = false;
  bool m_bStartHidden = false;  // silent start: the dialog's own showing is held back

  // The channel frames (created hidden when first opened) and the handles of the
  // windows the bar opens; a handle is null until its window exists.
  CzunpaDlgChnnl m_dlgChat, m_dlgGift;
  HWND m_hChatFrame = nullptr, m_hGiftFrame = nullptr, m_hRingWindow = nullptr, m_hSkinWindow = nullptr;
};

// Shows the window and brings it in front of the others: topmost, then not topmost;
// activated too unless `activate` is false.
inline constexpr UINT kFrontFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW;  // 0x43
void BringWindowToFront(HWND window, bool activate = true);

// A window the bar opens that this build does not have yet (channel frames,
// ring-song, skin selection, hotkey settings, About): logged once, nothing else.
void NotYet(const char* what);

// The work area of the program's windows: the screen without the taskbar's window rectangle.
SkinRect ProgramWorkArea();

// Messages of the main program (WM_USER based).
enum : UINT {
  WM_ZUNPA_TRAY = WM_USER + 1,
  WM_ZUNPA_MODE = WM_USER + 2,
  WM_ZUNPA_RESKIN = WM_USER + 3,
  WM_ZUNPA_REOPEN = WM_USER + 4,
  WM_ZUNPA_SELECT_TEXT = WM_USER + 5,
  WM_ZUNPA_HOTKEY_POSTED = WM_USER + 10,
  WM_ZUNPA_HOTKEYS_OFF = WM_USER + 11,
  WM_ZUNPA_CLOSE_HOTKEY_DLG = WM_USER + 12,
  WM_ZUNPA_LIBRARIES_NEW = WM_USER + 13,
  WM_ZUNPA_FILE_DIALOG = WM_USER + 14,
  WM_ZUNPA_INPUT_READY = WM_USER + 15,
  WM_ZUNPA_DIALOGS_TOP = WM_USER + 16,
};

// WM_ACTIVATE / WM_ACTIVATEAPP of a window of the program beside the bar: the
// default runs, then on activation the window stays the active one (when
// `keepActive`) and the program's dialogs come above it.
void OnProgramWindowActivate(CWnd& window, WndEvent& e, bool keepActive);
