// The request layer on Windows: WinInet sessions and connections, POST with
// the four request headers, one single read of the reply. Requests can be
// aborted from another thread at any moment.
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

// One request on the wire. The sessions are asynchronous: WinInet does the
// network work on its own threads and reports through OnStatus, and Post waits
// for that report or for Abort, whichever comes first, so a stop never waits
// for the network. The call lives until both Post and the request handle are
// done with it.
struct Call {
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD error = ERROR_SUCCESS;
  DWORD read = 0;
  char buffer[kReplyBufferSize] = {};
  std::atomic<int> owners{2};

  ~Call() { CloseHandle(done); }
  void Release() {
    if (--owners == 0) delete this;
  }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
  auto* call = reinterpret_cast<Call*>(context);
  if (!call) return;  // the connection handles have no context
  if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    call->error = static_cast<INTERNET_ASYNC_RESULT*>(info)->dwError;
    SetEvent(call->done);
  } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
    call->Release();
  }
}

// The handles are atomic: Abort closes them from another thread.
class WinInetConnection : public HttpConnection {
 public:
  explicit WinInetConnection(HINTERNET connection)
      : connection_(connection), aborting_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~WinInetConnection() override {
    Close(connection_);
    CloseHandle(aborting_);
  }

  void SetTimeouts(unsigned sendMs, unsigned receiveMs) override {
    HINTERNET c = connection_;
    if (!c) return;
    SetTimeoutOption(c, INTERNET_OPTION_SEND_TIMEOUT, sendMs);
    SetTimeoutOption(c, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
  }

  bool Post(const std::string& object, std::string& reply, std::string& error) override {
    HINTERNET c = connection_;
    if (!c || aborted_) {
      error = kAborted;
      return false;
    }
    auto* call = new Call;
    HINTERNET request = HttpOpenRequestW(c, L"POST", Wide(object).c_str(), nullptr, nullptr, nullptr,
                                         INTERNET_FLAG_EXISTING_CONNECT, reinterpret_cast<DWORD_PTR>(call));
    if (!request) {
      error = InternetErrorText(GetLastError());
      delete call;  // no handle, no closing notice
      return false;
    }
    request_ = request;
    if (aborted_) Close(request_);  // aborted before the handle was published
    for (const wchar_t* header : {L"Accept: */*", L"Content-Type: application/x-www-form-urlencoded",
                                  L"Accept-Language: zh-cn", L"Accept-Encoding: gzip, deflate"})
      HttpAddRequestHeadersW(request, header, static_cast<DWORD>(wcslen(header)), HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    bool ok = Finish(HttpSendRequestW(request, nullptr, 0, nullptr, 0), *call, error) &&
              Finish(InternetReadFile(request, call->buffer, sizeof call->buffer, &call->read), *call, error);
    if (ok) reply.assign(call->buffer, call->read);
    Close(request_);
    call->Release();
    return ok;
  }

  void Abort() override {
    aborted_ = true;
    SetEvent(aborting_);
    Close(request_);
    Close(connection_);
  }

 private:
  static constexpr char kAborted[] = "the request was cancelled";

  // Waits for an asynchronous step: its report, or the abort.
  bool Finish(BOOL started, Call& call, std::string& error) {
    DWORD code = ERROR_SUCCESS;
    if (!started) {
      code = GetLastError();
      if (code == ERROR_IO_PENDING) {
        HANDLE events[2] = {call.done, aborting_};
        code = WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 ? call.error
                                                                                    : ERROR_INTERNET_OPERATION_CANCELLED;
      }
    }
    if (aborted_) code = ERROR_INTERNET_OPERATION_CANCELLED;
    if (code == ERROR_SUCCESS) return true;
    error = aborted_ ? kAborted : InternetErrorText(code);
    return false;
  }

  // Closes a handle once, whichever thread comes first.
  static void Close(std::atomic<HINTERNET>& handle) {
    if (HINTERNET h = handle.exchange(nullptr)) InternetCloseHandle(h);
  }

  std::atomic<HINTERNET> connection_;
  std::atomic<HINTERNET> request_{nullptr};
  std::atomic<bool> aborted_{false};
  HANDLE aborting_;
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
  WinInetSession()
      : session_(InternetOpenW(AgentName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC)) {
    if (session_) InternetSetStatusCallbackW(session_, OnStatus);
  }
  ~WinInetSession() override {
    if (session_) InternetCloseHandle(session_);
  }
  void SetConnectTimeout(unsigned ms) override {
    if (session_) SetTimeoutOption(session_, INTERNET_OPTION_CONNECT_TIMEOUT, ms);
  }
  std::unique_ptr<HttpConnection> Connect(const std::string& host, int port) override {
    if (!session_) return nullptr;
    HINTERNET c = InternetConnectW(session_, Wide(host).c_str(), static_cast<INTERNET_PORT>(port), nullptr,
                                   nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!c) return nullptr;
    return std::make_unique<WinInetConnection>(c);
  }

 private:
  HINTERNET session_;
};

}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession() { return std::make_unique<WinInetSession>(); }
