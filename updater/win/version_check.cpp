// The update check: one version request per package through the program's
// request layer, and the update mode built from the answers.
#include <windows.h>
#include <shlwapi.h>
#include <wininet.h>

#include "common/log.h"
#include "common/syserror.h"
#include "service/http.h"
#include "updater/win/updater_engine.h"

namespace {

// Used for connecting and for both timeouts of each version connection.
constexpr DWORD kTimeoutMs = 30000;
constexpr size_t kReplyLimit = 260;  // what counts of a version reply

}  // namespace

// Made on first use and shared by all requests of the run.
HttpSession& CUpdater::Session() {
  if (!session_) {
    session_ = CreateHttpSession();
    session_->SetConnectTimeout(kTimeoutMs);
  }
  return *session_;
}

CUpdater::~CUpdater() {
  for (auto& connection : versionConnections_) SafeDeleteConnection(connection);
}

std::string CUpdater::RequestVersion(int p) {
  const char* errorName = Package(p).errorName;
  std::unique_ptr<HttpConnection>& connection = versionConnections_[p];
  // Each package's connection and object path are made once and kept. On a failure the connection
  // stays empty, so the next call tries again.
  if (!connection) {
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
    versionObjects_[p] = Narrow(path);
    connection = Session().Connect(Narrow(host), parts.nPort);
    if (!connection) {
      WriteLog(Fmt("%s %s", errorName, LastErrorText().c_str()));
      return "";
    }
    connection->SetTimeouts(kTimeoutMs, kTimeoutMs);
  }
  // The version must be the server's current one: never an answer from the cache.
  std::string reply, error, result;
  if (!connection->Get(versionObjects_[p], reply, error)) {
    WriteLog(Fmt("%s %s", errorName, error.c_str()));
    return result;
  }
  // The reply is cut to kReplyLimit characters, then at the first zero byte.
  reply = reply.substr(0, std::min(reply.size(), kReplyLimit));
  reply = reply.c_str();  // up to the first zero byte
  // Only an Ok reply is returned; an HTML or too short reply is logged and gives "".
  switch (CheckVersionReply(reply)) {
    case VersionReply::Html: WriteLog(Fmt("%s,返回html错误信息", errorName)); break;
    case VersionReply::TooShort: WriteLog(Fmt("%s,%s", errorName, reply.c_str())); break;
    case VersionReply::Ok: result = reply; break;
  }
  return result;
}

std::string CUpdater::CheckVersions() {
  std::array<int, 3> digits{};
  for (int p = 0; p < kPackageCount; ++p) {
    m_strServerVersion[p] = TrimVersion(RequestVersion(p));
    digits[p] = CompareVersion(m_strServerVersion[p], m_strInstalledVersion[p], p);
  }
  // A library missing its tag.bin or tem.bin file gets digit 2, whatever the server answered.
  for (int p : {kChatLibrary, kGiftLibrary})
    if (!PathFileExistsW(Wide(LibraryFile(p, "tag")).c_str()) || !PathFileExistsW(Wide(LibraryFile(p, "tem")).c_str()))
      digits[p] = 2;
  // A missing zunpa.exe in the program folder forces digit 2 for the main program.
  if (!PathFileExistsW(Wide(m_strAppFolder + "zunpa.exe").c_str())) digits[kMainProgram] = 2;
  m_strMode = FormatMode(digits);
  return m_strMode;
}
