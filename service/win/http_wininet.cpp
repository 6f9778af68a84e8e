// The request layer on Windows: WinInet sessions and connections, POST with
// the four request headers, one single read of the reply.
#include <windows.h>
#include <wininet.h>

#include <atomic>

#include "common/codepage.h"
#include "win/afx.h"
#include "common/syserror.h"
#include "service/http.h"

namespace {

// WinInet's own codes (12001 and up) have their messages in wininet.dll.
std::string InternetErrorText(DWORD code) {
  std::string text = ErrorText(code);
  if (!text.empty()) return text;
  wchar_t buffer[512] = {};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                           GetModuleHandleW(L"wininet.dll"), code, 0, buffer, 512, nullptr);
  while (n && (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r' || buffer[n - 1] == L' ')) buffer[--n] = 0;
  if (n) zunpa::Utf16ToGbk(std::u16string(buffer, buffer + n), text);
  return text.empty() ? "WinInet error " + std::to_string(code) : text;
}

void SetTimeoutOption(HINTERNET handle, DWORD option, unsigned ms) {
  DWORD value = ms;
  InternetSetOptionW(handle, option, &value, sizeof value);
}

// The handles are atomic: Abort closes them from another thread, which makes
// a blocking send or read on them fail at once.
class WinInetConnection : public HttpConnection {
 public:
  explicit WinInetConnection(HINTERNET connection) : connection_(connection) {}
  ~WinInetConnection() override { Close(connection_); }

  void SetTimeouts(unsigned sendMs, unsigned receiveMs) override {
    HINTERNET c = connection_;
    if (!c) return;
    SetTimeoutOption(c, INTERNET_OPTION_SEND_TIMEOUT, sendMs);
    SetTimeoutOption(c, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
  }

  bool Post(const std::string& object, std::string& reply, std::string& error) override {
    HINTERNET c = connection_;
    HINTERNET request = c ? HttpOpenRequestW(c, L"POST", Wide(object).c_str(), nullptr, nullptr, nullptr,
                                             INTERNET_FLAG_EXISTING_CONNECT, 1)
                          : nullptr;
    if (!request) {
      error = c ? InternetErrorText(GetLastError()) : kAborted;
      return false;
    }
    request_ = request;
    if (aborted_) Close(request_);  // aborted before the handle was published
    char buffer[kReplyBufferSize] = {};
    bool ok = true;
    for (const wchar_t* header : {L"Accept: */*", L"Content-Type: application/x-www-form-urlencoded",
                                  L"Accept-Language: zh-cn", L"Accept-Encoding: gzip, deflate"})
      HttpAddRequestHeadersW(request, header, static_cast<DWORD>(wcslen(header)), HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    DWORD read = 0;
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0) ||
        !InternetReadFile(request, buffer, sizeof buffer, &read)) {
      error = aborted_ ? kAborted : InternetErrorText(GetLastError());
      ok = false;
    }
    Close(request_);
    if (ok && aborted_) {
      error = kAborted;
      ok = false;
    }
    if (ok) reply.assign(buffer, read);
    return ok;
  }

  void Abort() override {
    aborted_ = true;
    Close(request_);
    Close(connection_);
  }

 private:
  static constexpr char kAborted[] = "the request was cancelled";

  // Closes a handle once, whichever thread comes first.
  static void Close(std::atomic<HINTERNET>& handle) {
    if (HINTERNET h = handle.exchange(nullptr)) InternetCloseHandle(h);
  }

  std::atomic<HINTERNET> connection_;
  std::atomic<HINTERNET> request_{nullptr};
  std::atomic<bool> aborted_{false};
};

// The program file's base name, the agent name of the sessions.
std::wstring AgentName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return name.substr(0, name.rfind(L'.'));
}

class WinInetSession : public HttpSession {
 public:
  WinInetSession() : session_(InternetOpenW(AgentName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)) {}
  ~WinInetSession() override {
    if (session_) InternetCloseHandle(session_);
  }
  void SetConnectTimeout(unsigned ms) override {
    if (session_) SetTimeoutOption(session_, INTERNET_OPTION_CONNECT_TIMEOUT, ms);
  }
  std::unique_ptr<HttpConnection> Connect(const std::string& host, int port) override {
    if (!session_) return nullptr;
    HINTERNET c = InternetConnectW(session_, Wide(host).c_str(), static_cast<INTERNET_PORT>(port), nullptr,
                                   nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    if (!c) return nullptr;
    return std::make_unique<WinInetConnection>(c);
  }

 private:
  HINTERNET session_;
};

}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession() { return std::make_unique<WinInetSession>(); }
