// The channel panel: the working surface of a channel window laid over its
// frame as a colour-keyed window. Input box, send, copy, save and
// replace-text buttons, the page view's dialog showing the result page, and
// the request worker that turns a sentence into a picture.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "channel/channel_panel_layout.h"
#include "channel/result_page.h"
#include "channel/win/candidate_fetch.h"
#include "channel/win/candidate_strip.h"
#include "channel/win/request_worker.h"
#include "channel/win/zunpa_dlg_copy_set.h"
#include "channel/win/zunpa_dlg_extxt.h"
#include "channel/win/zunpa_dlg_chnnl_web.h"
#include "skin/win/skin_frame.h"
#include "skin/win/zunpa_controls.h"

class CzunpaDlgChnnlFunc : public CSkinPanel {
 public:
  CzunpaDlgChnnlFunc();
  ~CzunpaDlgChnnlFunc() override;

  int m_nKind = kChannelChat;  // handed over by the frame
  bool m_bHotkey = false;      // set while the hotkey flow waits for a request

  // Its channel's tag library did not load (the updater's repair did not help).
  bool LibraryNeedsRepair() const;
  // Sends the input box's sentence (or the replace-text sentence); true when a
  // request started. A channel whose library needs repair says so instead.
  bool SendText();
  // Rewrites the result page for the panel's state and shows it.
  void Refresh();
  // Copies the shown picture to the clipboard (after the copy reminder), then
  // the input box takes the focus.
  void CopyToLocal();
  // CopyToLocal, then the picture is pasted into the topmost chat window.
  void CopyAndPaste();
  // The picture hotkey's request (text_to_image.cpp): the sentence goes through
  // SendText, the wait handles messages, the picture is copied and pasted into
  // the topmost chat window. True when it was pasted.
  bool TextToImage(std::string text);
  // Saves the shown picture under a name the user chooses.
  void SaveToLocal();
  // Replace text (picture gift panels with a result).
  void ExchageText();
  void ShowPictureMenu();
  // A picture is shown: state Done and the first downloaded file exists.
  bool PictureShown() const;

  RequestWorker& Worker() { return *m_pWorker; }
  PanelState State() const { return m_page.state; }
  const std::string& PagePath() const { return m_page.pagePath; }

  // The controls, bound in this order: send, copy, input box, replace text, save.
  CzunpaBtn m_btnSend, m_btnCopy;
  CzunpaEdit m_edtInput;
  CzunpaBtn m_btnExTxt, m_btnSave;
  CzunpaDlgChnnlWeb m_dlgWeb;  // the page view's dialog
  CzunpaDlgExtxt m_dlgExtxt;     // replace text
  CzunpaDlgCopySet m_dlgCopySet;  // the copy reminder
  CCandidateStrip m_strip;        // the sentence's further pictures

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

 private:
  void ReadPanelSkin();
  void LayoutPanel();
  void PlaceWebDialog();
  void OnShowWindow(bool shown);
  void OnClose(WndEvent& e);
  void OnSelectText(WPARAM start, LPARAM end);
  void OnRequestDone();
  // Candidates (candidate_panel.cpp): how many a sentence asks for, one that
  // arrived, and the choice of the shown picture (-1: the sentence's first).
  int WantedCandidates() const;
  void LayoutCandidates();
  // The page view's place: the skin's, down over the strip's place when no strip shows.
  SkinRect PictureArea() const;
  void OnCandidateDone(size_t slot, bool arrived);
  void ShowCandidate(int slot);
  bool OnCommand(UINT id);
  void ReleaseButtonPictures();
  WorkerWindows Windows() const;
  std::string InputText() const;
  // The commands of the picture: the panel takes the focus first.
  void Command(UINT message);
  // Runs a modal dialog over the panel: the page view takes no right click,
  // the main window's input and the hotkeys are off meanwhile.
  void RunOverPanel(CPanelDialogFrame& dialog);

  ChannelPanelSkin m_skin;
  std::string m_strCaption = "Zunpa";
  COLORREF m_crKey = 0;
  HBITMAP m_hButtonMap = nullptr, m_hButtonSend = nullptr;
  PanelPage m_page;                 // state, pictures, hint text, refreshing flag, page path
  std::string m_strPicture;         // the picture CopyImage copied last
  bool m_bCopyRemind = true;        // show the copy settings dialog before copying
  bool m_bReplaceText = false;      // the request takes its sentence from the replace-text dialog
  bool m_bFirstShown = false;
  bool m_bDialogRunning = false;    // a dialog runs over the panel (replace text, copy settings, save)
  int m_nCandidateSetting = 0;      // further pictures per sentence the profile asks for
  CandidatePicture m_firstPicture;  // the sentence's own picture, to go back to
  std::unique_ptr<SentenceLookup> m_pLookup;
  std::unique_ptr<RequestWorker> m_pWorker;
};

// The service addresses of the panels: the build's, in innet mode when the
// configuration says so. The environment variable ZUNPA_SERVICE_ADDRESS
// ("http://host:port/") points both the blending service and the usage server
// elsewhere (the tests' and the demo's stand-in).
ServiceAddresses PanelServiceAddresses();

// Further pictures per sentence as the profile sets them (config\candidates; 3 when not set).
int CandidateSetting();
