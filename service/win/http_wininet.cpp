// The request layer on Windows: WinInet sessions and connections, POST (and
// GET) with the request headers, one single read of the reply, and the
// downloads of the session. Requests can be aborted from another thread at any
// moment.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>

#include "common/codepage.h"
#include "common/syserror.h"
#include "service/http.h"
#include "service/win/wininet_call.h"
#include "win/afx.h"

// Returns the general system text for the code when there is one; only if that is empty does it
// ask wininet.dll's message table. It then strips trailing newlines, carriage returns and spaces,
// and converts UTF-16 to GBK. When neither source gives text, the result is "WinInet error " plus
// the number. For example, a message of 20 characters ending in "\r\n" is trimmed to 18.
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

// Runs on a WinInet thread. The context is the Call pointer that OpenRequest gave to
// HttpOpenRequestW. Connection handles are opened with context 0, so they arrive here as null.
void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
  auto* call = reinterpret_cast<Call*>(context);
  if (!call) return;  // the connection handles have no context
  if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    // The error is stored before SetEvent, so WaitStep reads this step's code once its wait
    // returns WAIT_OBJECT_0.
    call->error = static_cast<INTERNET_ASYNC_RESULT*>(info)->dwError;
    SetEvent(call->done);
  } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
    // Drops the request handle's share of the Call. The caller drops its own share in Send, so
    // whichever comes last deletes the Call, and a late completion still finds it alive.
    call->Release();
  }
}

// A TRUE start means the step finished at once. Any error other than ERROR_IO_PENDING ends at once
// as Failed. While the step is pending, each round checks the cancel flag, the deadline and the
// stall time, then waits a slice on done and, if given, on the abort event.
StepEnd WaitStep(BOOL started, Call& call, const WaitBounds& bounds, DWORD& code) {
  constexpr ULONGLONG kCancelLookMs = 10;
  code = started ? ERROR_SUCCESS : GetLastError();
  while (code == ERROR_IO_PENDING) {
    const ULONGLONG now = GetTickCount64();
    if (bounds.cancel && *bounds.cancel) return StepEnd::Cancelled;
    if (bounds.deadline && now >= bounds.deadline) return StepEnd::Late;
    if (bounds.stallAt && now >= bounds.stallAt) return StepEnd::Stalled;
    // With a cancel flag the wait wakes every 10 ms to look at it; otherwise it waits INFINITE,
    // trimmed to the nearest bound. For example, with a flag and a deadline 4 ms away, the slice
    // is 4.
    ULONGLONG slice = bounds.cancel ? kCancelLookMs : INFINITE;
    if (bounds.deadline) slice = std::min(slice, bounds.deadline - now);
    if (bounds.stallAt) slice = std::min(slice, bounds.stallAt - now);
    HANDLE events[2] = {call.done, bounds.abortEvent};
    // A timeout only loops back to recheck the bounds. The abort event, at index 1, ends the step
    // as Cancelled.
    DWORD r = WaitForMultipleObjects(bounds.abortEvent ? 2 : 1, events, FALSE, static_cast<DWORD>(slice));
    if (r == WAIT_OBJECT_0) code = call.error;
    else if (r == WAIT_OBJECT_0 + 1) return StepEnd::Cancelled;
    else if (r != WAIT_TIMEOUT) code = GetLastError();
  }
  return code == ERROR_SUCCESS ? StepEnd::Done : StepEnd::Failed;
}

// The Call becomes the request handle's context, which is how OnStatus finds it. ADD_IF_NEW leaves
// a header of the same name that is already present untouched.
HINTERNET OpenRequest(HINTERNET connection, const wchar_t* verb, const std::wstring& object, DWORD flags, Call* call,
                      bool withBodyHeaders) {
  HINTERNET request = HttpOpenRequestW(connection, verb, object.c_str(), nullptr, nullptr, nullptr, flags,
                                       reinterpret_cast<DWORD_PTR>(call));
  if (!request) return nullptr;
  HttpAddRequestHeadersW(request, L"Accept: */*", static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  if (withBodyHeaders)
    for (const wchar_t* header : {L"Content-Type: application/x-www-form-urlencoded", L"Accept-Language: zh-cn",
                                  L"Accept-Encoding: gzip, deflate"})
      HttpAddRequestHeadersW(request, header, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  return request;
}

namespace {

void SetTimeoutOption(HINTERNET handle, DWORD option, unsigned ms) {
  DWORD value = ms;
  InternetSetOptionW(handle, option, &value, sizeof value);
}

// The handles are atomic: Abort closes them from another thread.
class WinInetConnection : public HttpConnection {
 public:
  // The event is manual-reset, so once Abort sets it, every later wait in Finish ends as Cancelled
  // at once.
  explicit WinInetConnection(HINTERNET connection)
      : connection_(connection), aborting_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~WinInetConnection() override {
    Close(connection_);
    CloseHandle(aborting_);
  }

  void SetTimeouts(unsigned sendMs, unsigned receiveMs) override {
    // Takes one snapshot of the handle; after Abort it is null and nothing is set.
    HINTERNET c = connection_;
    if (!c) return;
    SetTimeoutOption(c, INTERNET_OPTION_SEND_TIMEOUT, sendMs);
    SetTimeoutOption(c, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
  }

  bool Post(const std::string& object, std::string& reply, std::string& error) override {
    // Post and Get differ only in verb and flags: Get adds RELOAD and NO_CACHE_WRITE. Neither
    // sends a body.
    return Send(L"POST", INTERNET_FLAG_EXISTING_CONNECT, object, reply, error);
  }

  bool Get(const std::string& object, std::string& reply, std::string& error) override {
    return Send(L"GET", INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, object,
                reply, error);
  }

  void Abort() override {
    aborted_ = true;
    SetEvent(aborting_);
    Close(request_);
    Close(connection_);
  }

 private:
  static constexpr char kAborted[] = "the request was cancelled";

  // Sends one request without a body and reads its reply with one read.
  bool Send(const wchar_t* verb, DWORD flags, const std::string& object, std::string& reply, std::string& error) {
    HINTERNET c = connection_;
    if (!c || aborted_) {
      error = kAborted;
      return false;
    }
    // owners starts at 2: one share for this function and one for the request handle, which is
    // released on HANDLE_CLOSING.
    auto* call = new Call(kReplyBufferSize);
    HINTERNET request = OpenRequest(c, verb, Wide(object), flags, call, true);
    if (!request) {
      error = InternetErrorText(GetLastError());
      delete call;  // no handle, no closing notice
      return false;
    }
    request_ = request;
    // Either Abort sees the published handle or this check does. Close's exchange lets only one of
    // them close it.
    if (aborted_) Close(request_);  // aborted before the handle was published
    // Runs send, then read, each through Finish; the read runs only if the send succeeded. The
    // reply is a single read, so at most kReplyBufferSize bytes are returned.
    bool ok = Finish(*call, error, [&] { return HttpSendRequestW(request, nullptr, 0, nullptr, 0); }) &&
              Finish(*call, error, [&] {
                return InternetReadFile(request, call->buffer.data(), kReplyBufferSize, &call->read);
              });
    // read is only used after the read step reported Done, so WinInet has finished writing it.
    if (ok) reply.assign(call->buffer.data(), call->read);
    // Closing first makes WinInet report HANDLE_CLOSING, which releases the handle's share; this
    // function's share follows. If Abort already closed the handle, this Close does nothing.
    Close(request_);
    call->Release();
    return ok;
  }

  // Runs an asynchronous step until its report or the abort.
  template <typename Start>
  bool Finish(Call& call, std::string& error, Start start) {
    DWORD code = ERROR_SUCCESS;
    // Only the abort event bounds the wait: there is no cancel flag and no deadline, so time
    // limits come from the WinInet timeout options.
    StepEnd end = RunStep(call, WaitBounds{aborting_}, code, start);
    // A step that completed while an abort was happening is still reported as aborted.
    if (end == StepEnd::Done && !aborted_) return true;
    error = aborted_ || end == StepEnd::Cancelled ? kAborted : InternetErrorText(code);
    return false;
  }

  // Closes a handle once, whichever thread comes first.
  static void Close(std::atomic<HINTERNET>& handle) {
    // exchange hands the handle to exactly one caller, so Abort, Send and the destructor never
    // close it twice.
    if (HINTERNET h = handle.exchange(nullptr)) InternetCloseHandle(h);
  }

  std::atomic<HINTERNET> connection_;
  // The request in flight; null between requests so that Abort has nothing to close.
  std::atomic<HINTERNET> request_{nullptr};
  std::atomic<bool> aborted_{false};
  // Manual-reset event set by Abort and waited on by every Finish.
  HANDLE aborting_;
};

// The program file's base name, the agent name of the sessions.
std::wstring AgentName() {
  // If there is no separator, npos + 1 is 0 and the whole string is kept; if there is no dot,
  // rfind gives npos and substr keeps everything. For example, "C:\\app\\tool.exe" becomes "tool".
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
    // Context 0 on the connection makes OnStatus ignore its notices. The port is narrowed to the
    // 16-bit INTERNET_PORT.
    HINTERNET c = InternetConnectW(session_, Wide(host).c_str(), static_cast<INTERNET_PORT>(port), nullptr,
                                   nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!c) return nullptr;
    return std::make_unique<WinInetConnection>(c);
  }
  FetchEnd Fetch(const std::string& address, const std::string& file, const FetchLimits& limits,
                 std::string& error) override {
    if (!session_) {
      error = "no Internet session";
      return FetchEnd::Failed;
    }
    return FetchWithSession(session_, address, file, limits, error);
  }

 private:
  HINTERNET session_;
};

}  // namespace

// Always returns a session, even if InternetOpenW failed; such a session then returns null from
// Connect and fails every Fetch.
std::unique_ptr<HttpSession> CreateHttpSession() { return std::make_unique<WinInetSession>(); }
