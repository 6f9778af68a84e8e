// Loading of the two tag libraries at start and on an update notice.
#include "app/globals.h"
#include "app/win/zunpa_app.h"
#include "common/log.h"
#include "taglib/banned_phrases.h"

namespace {

// Paths of a library from the profile section; false when either is empty.
bool ReadLibraryPaths(CWinApp& app, const char* section, std::string& tag, std::string& tem) {
  tag = app.GetProfileString(section, "tag", "");
  tem = app.GetProfileString(section, "tem", "");
  return !tag.empty() && !tem.empty();
}

}  // namespace

int CzunpaApp::InitTagLibraries() {
  // The banned-phrase list ships beside the libraries; the built-in one stands in.
  taglib::LoadBannedPhraseFile(g_strAppFolder + taglib::kBannedPhraseFile);

  std::string tag, tem;
  bool chatFailed = true;
  m_tagIndexChat.Free();
  if (ReadLibraryPaths(*this, "bin\\tuliao", tag, tem)) {
    int code = m_loadLibrary(m_tagIndexChat, tag, tem);
    if (code != 0)
      WriteLog(Fmt("初始化图聊索引失败!错误码:%d", code));
    else
      chatFailed = false;
  }

  bool giftFailed = true;
  m_tagIndexGift.Free();
  if (ReadLibraryPaths(*this, "bin\\tuli", tag, tem)) {
    int code = m_loadLibrary(m_tagIndexGift, tag, tem);
    if (code != 0) code = m_loadLibrary(m_tagIndexGift, tag, tem);  // one more attempt
    if (code != 0)
      WriteLog(Fmt("初始化图礼索引失败!错误码:%d", code));
    else
      giftFailed = false;
  }
  m_nFailedLibraries = (chatFailed ? 1 : 0) + (giftFailed ? 2 : 0);
  return m_nFailedLibraries;
}
