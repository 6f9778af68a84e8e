// The replace-text dialog: frame (skin, placement, close button) and panel
// (input box, OK).
#include "channel/win/zunpa_dlg_extxt.h"

#include "app/globals.h"
#include "common/log.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "res/resource.h"
#include "service/sentence_check.h"
#include "skin/skin_layout.h"
#include "win/afx.h"

// --- the frame ---

CzunpaDlgExtxt::CzunpaDlgExtxt(CWnd* owner)
    : CPanelDialogFrame(IDD_EXTXT, FrameKind::Extxt, owner, m_panel, IDD_EXTXT_FUNC) {}

// When ReadExtxtSkin fails, the old pictures, pieces and areas are kept and the old dialog
// rectangle is returned. Otherwise the old pictures are released, the background and close images
// are loaded, and the pieces and hot areas are rebuilt from the new skin. When the close image
// loads, the hover source of the first hot area covers that whole image. For example, a 20×16
// bitmap gives {0, 0, 20, 16}.
SkinRect CzunpaDlgExtxt::ReadSkin() {
  // Without the section the previous look stays.
  if (!ReadExtxtSkin(SkinReader(), g_strSkinFolder, m_skin)) return m_skin.dialog;
  ReleasePictures();
  SetPicture(kExtxtPicBg, LoadScaledImage(m_skin.bg));
  Gdiplus::Bitmap* close = LoadScaledImage(m_skin.close);
  SetPicture(kExtxtPicClose, close);
  m_pieces = ExtxtPieces(m_skin);
  m_areas = ExtxtHotAreas(m_skin);
  if (close) {
    m_areas[0].hoverPiece.src = {0, 0, static_cast<int>(close->GetWidth()), static_cast<int>(close->GetHeight())};
  }
  return m_skin.dialog;
}

BOOL CzunpaDlgExtxt::OnInitDialog() {
  SetWindowText("替换文字");  // the taskbar's and the tests' name of the window (it has no caption)
  Place();
  // Each run starts as not cancelled, so a cancel from an earlier run of the same object does not
  // carry over into Confirmed().
  m_nResult = 0;
  return TRUE;
}

// A click on the close area marks the run cancelled and closes the frame at once with a sent
// WM_CLOSE. The click is still returned as not handled.
bool CzunpaDlgExtxt::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_LBUTTONDOWN:
      if (HoverArea() == kExtxtAreaClose) {
        m_nResult = 1;
        SendMessage(WM_CLOSE);
      }
      return false;
    case WM_SYSCOMMAND:  // Alt+F4 (sent, not posted) cancels as the system menu's Close does
      if ((e.wParam & 0xFFF0) != SC_CLOSE) return false;
      Cancel();
      return true;
    case WM_SETFOCUS:
      e.result = Default(e);
      // Default focus handling runs first and its result is kept. Only when the mouse is over no
      // hot area and the panel window exists is the panel asked to select the range 0 to -1. The
      // panel passes that request on to the input box unchanged.
      if (HoverArea() == 0 && m_panel.m_hWnd) m_panel.SendMessage(WM_ZUNPA_SELECT_TEXT, 0, -1);
      return true;
    default:
      return CPanelDialogFrame::OnMessage(e);
  }
}

// The result is set before the close is posted, so Confirmed() is already false when the frame
// closes. Unlike the close button, the close waits in the queue.
void CzunpaDlgExtxt::Cancel() {
  m_nResult = 1;
  PostMessage(WM_CLOSE);
}

// Returning TRUE keeps the message from being dispatched. Enter and Escape are dropped here, and a
// close system command becomes Cancel.
BOOL CzunpaDlgExtxt::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE) return Cancel(), TRUE;
  return CPanelDialogFrame::PreTranslateMessage(msg);
}

// --- the panel ---

CzunpaDlgExtxtFunc::CzunpaDlgExtxtFunc() : CPanelDialogPanel(IDD_EXTXT_FUNC) {
  // Only the skin values are read here. The button bitmap and the key colour are loaded by
  // ReadSkin when WM_ZUNPA_RESKIN arrives.
  ReadExtxtPanelSkin(SkinReader(), g_strSkinFolder, m_skin);
}

CzunpaDlgExtxtFunc::~CzunpaDlgExtxtFunc() {
  if (m_hButton) DeleteObject(m_hButton);
}

BOOL CzunpaDlgExtxtFunc::OnInitDialog() {
  m_edtInput.SubclassDlgItem(IDC_EXTXT_INPUT, this);
  m_btnOk.SubclassDlgItem(IDC_EXTXT_OK, this);
  return TRUE;
}

void CzunpaDlgExtxtFunc::ReadSkin() {
  ReadExtxtPanelSkin(SkinReader(), g_strSkinFolder, m_skin);
  LoadImgFromFile(m_skin.btnqd, m_hButton);
  SetKeyColour(m_skin.transkey);
}

void CzunpaDlgExtxtFunc::Layout() {
  CoverFrame(KeyColour());
  // m_nMaxLength must be set before this runs, because both the prompt and the edit limit are
  // taken from it. Until OK succeeds, m_strText holds the prompt, so callers must test Confirmed()
  // and not the text.
  m_strPrompt = ExtxtPromptText(m_nMaxLength);
  m_strText = m_strPrompt;
  m_bConfirmed = false;
  m_edtInput.SetWindowText(m_strText);
  m_edtInput.m_nLimit = m_nMaxLength;
  PlaceInputBox(m_edtInput, this, m_skin.txtbox);
  m_btnOk.SetSkin(m_hButton, m_skin.bnqd);
  Invalidate(TRUE);
}

// The trimmed input is refused when it is empty or still equal to the prompt. A refusal shows a
// warning and empties both m_strText and the box, leaving m_bConfirmed false.
void CzunpaDlgExtxtFunc::OnOk() {
  std::string sentence = TrimSentence(m_edtInput.GetWindowText());
  const char* refusal = sentence.empty()            ? "发送内容不可为空！"
                        : sentence == m_strPrompt ? "请输入一句您想说的话！"
                                                  : nullptr;
  if (refusal) {
    MessageBoxGbk(m_hWnd, refusal, "Zunpa", MB_ICONWARNING);
    m_strText.clear();
    m_edtInput.SetWindowText("");
    return;
  }
  m_strText = sentence;
  m_bConfirmed = true;
  // The frame's result is still 0 from OnInitDialog, so after this synchronous close Confirmed()
  // is true.
  if (HWND frame = Frame()) ::SendMessageW(frame, WM_CLOSE, 0, 0);
}

bool CzunpaDlgExtxtFunc::OnMessage(WndEvent& e) {
  switch (e.message) {
    case WM_COMMAND:
      // Any command other than the OK button's goes on to the base panel.
      if (LOWORD(e.wParam) != IDC_EXTXT_OK) return CPanelDialogPanel::OnMessage(e);
      OnOk();
      return true;
    case WM_ZUNPA_RESKIN:
      ReadSkin();
      // Layout also resets the text, the prompt and the confirmation, so a reskin during a run
      // starts the input over.
      Layout();
      e.result = 0;
      return true;
    case WM_ZUNPA_SELECT_TEXT:
      m_edtInput.SendMessage(e.message, e.wParam, e.lParam);
      e.result = 0;
      return true;
    default:
      return CPanelDialogPanel::OnMessage(e);
  }
}

BOOL CzunpaDlgExtxtFunc::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_KEYDOWN:
      if (msg->wParam == VK_RETURN) return OnOk(), TRUE;
      if (msg->wParam == VK_ESCAPE) return TRUE;
      break;
    case WM_LBUTTONDOWN:
      // A click into the box while it still shows the prompt empties it. The click then goes on,
      // so the caret is placed as usual.
      if (msg->hwnd == m_edtInput.m_hWnd && m_edtInput.GetWindowText() == m_strPrompt) m_edtInput.SetWindowText("");
      // OK runs on the button press itself. Returning TRUE keeps the press from reaching the
      // button.
      if (msg->hwnd == m_btnOk.m_hWnd) return OnOk(), TRUE;
      break;
    default:
      break;
  }
  return CPanelDialogPanel::PreTranslateMessage(msg);
}
