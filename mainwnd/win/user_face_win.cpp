// The bar's user picture (replaced through the open-file dialog) and the
// referral button (the web site's address to the clipboard).
#include <windows.h>

#include <cstring>

#include "app/globals.h"
#include "app/win/zunpa_app.h"
#include "common/log.h"
#include "common/syserror.h"
#include "mainwnd/user_face.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "skin/win/zunpa_controls.h"
#include "win/afx.h"

// Input is turned off for the whole dialog through WM_ZUNPA_INPUT_READY, which OnInputReady passes
// on to the child windows; every exit path runs done, which turns input back on and puts back the
// extended style read before the dialog.
void CzunpaDlg::ReplaceUserFace() {
  CzunpaFileDlg dialog(true, "", "", UserFaceFilter(), m_hWnd);
  LONG exStyle = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
  auto done = [&] {
    SendMessage(WM_ZUNPA_INPUT_READY, 1, 0);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle);
  };
  SendMessage(WM_ZUNPA_INPUT_READY, 0, 0);
  if (dialog.DoModal() != IDOK) return done();
  std::string chosen = dialog.GetPathName();
  if (!UserFaceTypeAccepted(chosen)) {
    MessageBoxGbk(m_hWnd, "不支持的格式！", "Zunpa", MB_ICONEXCLAMATION);
    return done();
  }
  if (GetFileAttributesW(Wide(chosen).c_str()) == INVALID_FILE_ATTRIBUTES) {
    MessageBoxGbk(m_hWnd, "图片不存在！", "Zunpa", MB_ICONEXCLAMATION);
    return done();
  }
  Gdiplus::Bitmap* face = LoadScaledImage(chosen, &m_skin.face);
  if (!face) {  // not a picture after all: the old one stays (it would fail at every start)
    MessageBoxGbk(m_hWnd, "无法读取该图片，请换一张！", "Zunpa", MB_ICONEXCLAMATION);
    return done();
  }
  // The size is taken before SetPicture so that LayoutAndPaint lays out with the new picture's
  // size.
  m_faceWidth = face->GetWidth();
  m_faceHeight = face->GetHeight();
  SetPicture(kPicFace, face);
  LayoutAndPaint();
  // The picture is copied to a fixed name in the image folder, overwriting it (FALSE); the copy is
  // skipped when that file itself was chosen, and the profile keeps the copy's path.
  std::string kept = g_strImageFolder + kUploadedFaceName;
  if (chosen != kept) CopyFileW(Wide(chosen).c_str(), Wide(kept).c_str(), FALSE);
  g_strUserFace = kept;
  TheApp().WriteProfileString("image", "userface", kept.c_str());
  done();
}

void CzunpaDlg::RecommendFriend() {
  try {
    MessageBoxGbk(m_hWnd, "地址已经拷贝，分享给好友吧！", "Zunpa", MB_ICONINFORMATION);
    if (!OpenClipboard(m_hWnd)) return;
    const std::string& address = g_strUrlProduct;
    // One byte more than the text, and GMEM_ZEROINIT leaves it zero as the terminator. Example: a
    // 20-character address needs 21 bytes, and the last one is 0.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, address.size() + 1);
    if (block) {
      memcpy(GlobalLock(block), address.c_str(), address.size());
      GlobalUnlock(block);
      EmptyClipboard();
      // Once SetClipboardData succeeds the clipboard owns the block; it is freed here only on
      // failure.
      if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    }
    CloseClipboard();
  } catch (...) {
    WriteLog(Fmt("RecommendFriend %s", LastErrorText().c_str()));
  }
}
