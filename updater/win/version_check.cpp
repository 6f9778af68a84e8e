// The update check: one version request per package over WinInet, and the
// update mode built from the answers.
#include <windows.h>
#include <shlwapi.h>
#include <wininet.h>

#include "common/log.h"
#include "common/syserror.h"
#include "updater/win/updater_engine.h"

// One session and connection per package, for the whole run.
struct CUpdater::Connections {
  HINTERNET session[kPackageCount] = {};
  HINTERNET connection[kPackageCount] = {};
  std::wstring object[kPackageCount];
};

namespace {

constexpr DWORD kTimeoutMs = 30000;
constexpr DWORD kReplyLimit = 260;  // one read of at most this many bytes

void SafeDeleteHandle(HINTERNET& handle, const char* name) {
  if (handle && !InternetCloseHandle(handle)) WriteLog(Fmt("%s %s", name, LastErrorText().c_str()));
  handle = nullptr;
}

}  // namespace

CUpdater::~CUpdater() {
  if (!connections_) return;
  for (int p = 0; p < kPackageCount; ++p) {
    SafeDeleteHandle(connections_->connection[p], "SafeDeleteConnection");
    SafeDeleteHandle(connections_->session[p], "SafeDeleteSession");
  }
  delete connections_;
}

std::string CUpdater::RequestVersion(int p) {
  const char* errorName = Package(p).errorName;
  if (!connections_) connections_ = new Connections;
  Connections& c = *connections_;
  if (!c.connection[p]) {
    std::wstring address = Wide(m_strVersionAddress[p]);
    wchar_t host[256] = {}, path[2048] = {};
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    if (!InternetCrackUrlW(address.c_str(), 0, 0, &parts)) {
      WriteLog(Fmt("%s %s", errorName, LastErrorText().c_str()));
      return "";
    }
    c.object[p] = path;
    if (!c.session[p]) {
      c.session[p] = InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
      DWORD timeout = kTimeoutMs;
      if (c.session[p]) InternetSetOptionW(c.session[p], INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    }
    if (c.session[p])
      c.connection[p] = InternetConnectW(c.session[p], host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    if (!c.connection[p]) {
      WriteLog(Fmt("%s %s", errorName, LastErrorText().c_str()));
      return "";
    }
    DWORD timeout = kTimeoutMs;
    InternetSetOptionW(c.connection[p], INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(c.connection[p], INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  }
  // The version must be the server's current one: never an answer from the cache.
  HINTERNET request = HttpOpenRequestW(c.connection[p], L"GET", c.object[p].c_str(), nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_RELOAD |
                                           INTERNET_FLAG_NO_CACHE_WRITE,
                                       1);
  std::string result;
  char buffer[kReplyLimit + 1] = {};
  DWORD read = 0;
  bool ok = request != nullptr;
  for (const wchar_t* header : {L"Accept: */*", L"Content-Type: application/x-www-form-urlencoded",
                                L"Accept-Language: zh-cn", L"Accept-Encoding: gzip, deflate"})
    ok = ok && HttpAddRequestHeadersW(request, header, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  ok = ok && HttpSendRequestW(request, nullptr, 0, nullptr, 0) && InternetReadFile(request, buffer, kReplyLimit, &read);
  if (!ok) {
    WriteLog(Fmt("%s %s", errorName, LastErrorText().c_str()));
  } else {
    std::string reply(buffer);  // up to the first zero byte
    switch (CheckVersionReply(reply)) {
      case VersionReply::Html: WriteLog(Fmt("%s,返回html错误信息", errorName)); break;
      case VersionReply::TooShort: WriteLog(Fmt("%s,%s", errorName, reply.c_str())); break;
      case VersionReply::Ok: result = reply; break;
    }
  }
  if (request) InternetCloseHandle(request);
  return result;
}

std::string CUpdater::CheckVersions() {
  std::array<int, 3> digits{};
  for (int p = 0; p < kPackageCount; ++p) {
    m_strServerVersion[p] = TrimVersion(RequestVersion(p));
    digits[p] = CompareVersion(m_strServerVersion[p], m_strInstalledVersion[p], p);
  }
  for (int p : {kChatLibrary, kGiftLibrary})
    if (!PathFileExistsW(Wide(LibraryFile(p, "tag")).c_str()) || !PathFileExistsW(Wide(LibraryFile(p, "tem")).c_str()))
      digits[p] = 2;
  if (!PathFileExistsW(Wide(m_strAppFolder + "zunpa.exe").c_str())) digits[kMainProgram] = 2;
  m_strMode = FormatMode(digits);
  return m_strMode;
}
