// Downloads on Windows: a GET on the session's own connection to the host,
// streamed into the file in large reads, bounded by the deadline, the stall
// limit, the size limit and the caller's stop. Never from or into a cache.
#include <windows.h>
#include <wininet.h>

#include "common/syserror.h"
#include "service/http.h"
#include "service/win/wininet_call.h"
#include "win/afx.h"

namespace {

// Each read asks for up to 256 KiB, which is also the size of the Call buffer.
constexpr DWORD kReadSize = 256 * 1024;

struct Target {
  std::wstring host, object;
  INTERNET_PORT port = 0;
  bool secure = false;
};

// Zero pointers with nonzero lengths make InternetCrackUrlW return pointers into `url`, so the
// path and extra info are copied before `url` goes away. Only http and https are accepted, and an
// empty object becomes "/".
bool Crack(const std::string& address, Target& t) {
  std::wstring url = Wide(address);
  wchar_t host[256] = {};
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.dwUrlPathLength = 1;  // pointers into `url`
  parts.dwExtraInfoLength = 1;
  if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  t.host = host;
  t.port = parts.nPort;
  t.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  t.object.assign(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) t.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (t.object.empty()) t.object = L"/";
  return true;
}

// Returns 0 when the query fails, so a missing status fails the 2xx test.
DWORD QueryNumber(HINTERNET request, DWORD what) {
  DWORD value = 0, size = sizeof value;
  return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr) ? value : 0;
}

// The announced size of the body; 0 when not told.
uint64_t ContentLength(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  // Returns 0 when the header is absent, so the size limit is then checked only as bytes arrive.
  if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return 0;
  return _wcstoui64(text, nullptr, 10);
}

FetchEnd FromStep(StepEnd end) {
  switch (end) {
    case StepEnd::Done: return FetchEnd::Done;
    case StepEnd::Cancelled: return FetchEnd::Cancelled;
    case StepEnd::Late: return FetchEnd::Late;
    case StepEnd::Stalled: return FetchEnd::Stalled;
    default: return FetchEnd::Failed;
  }
}

// One download's handles and file, released whatever way it ends.
class Transfer {
 public:
  Transfer(const std::string& file, const FetchLimits& limits) : file_(Wide(file)), limits_(limits) {
    bounds_.cancel = limits.cancel;
    // The deadline is an absolute tick. Heard sets the first stall point here, so the wait for the
    // answer is bounded too.
    if (limits.deadlineMs) bounds_.deadline = GetTickCount64() + limits.deadlineMs;
    Heard();
  }
  ~Transfer() {
    if (request_) InternetCloseHandle(request_);  // a step still pending reports to the call, which outlives us
    if (call_) call_->Release();
    if (connection_) InternetCloseHandle(connection_);
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
    // Any end but Done removes the file, including a size refusal after some chunks were written.
    if (!kept_) DeleteFileW(file_.c_str());
  }

  FetchEnd Run(HINTERNET session, const std::string& address, std::string& error) {
    Target t;
    if (!Crack(address, t)) return Fail("not a web address: " + address, error);
    connection_ = InternetConnectW(session, t.host.c_str(), t.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection_) return Fail(InternetErrorText(GetLastError()), error);
    call_ = new Call(kReadSize);
    // RELOAD never takes the answer from a cache, and NO_CACHE_WRITE never stores it in one.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                  (t.secure ? INTERNET_FLAG_SECURE : 0);
    request_ = OpenRequest(connection_, L"GET", t.object, flags, call_, false);
    if (!request_) {
      delete call_;  // no handle, no closing notice
      call_ = nullptr;
      return Fail(InternetErrorText(GetLastError()), error);
    }
    HINTERNET r = request_;
    FetchEnd end = Step(error, [&] { return HttpSendRequestW(r, nullptr, 0, nullptr, 0); });
    if (end != FetchEnd::Done) return end;
    const DWORD status = QueryNumber(r, HTTP_QUERY_STATUS_CODE);
    if (status < 200 || status >= 300) return Fail("HTTP status " + std::to_string(status), error);
    const uint64_t total = ContentLength(r);
    // An announced size over the limit is refused before the file is created.
    if (limits_.maxBytes && total > limits_.maxBytes) return End(FetchEnd::TooLarge, error);
    out_ = CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (out_ == INVALID_HANDLE_VALUE) return Fail(LastErrorText(), error);
    uint64_t received = 0;
    // Each read resets the count; a read of zero bytes ends the body. Only reads that bring bytes
    // push the stall point forward.
    for (;;) {
      Call& c = *call_;
      c.read = 0;
      end = Step(error, [&] { return InternetReadFile(r, c.buffer.data(), kReadSize, &c.read); });
      if (end != FetchEnd::Done) return end;
      if (c.read == 0) break;
      Heard();
      received += c.read;
      // The chunk that crosses the limit is not written. Example: a total of 1000 that closes
      // after 600 fails below as a cut file.
      if (limits_.maxBytes && received > limits_.maxBytes) return End(FetchEnd::TooLarge, error);
      DWORD written = 0;
      if (!WriteFile(out_, c.buffer.data(), c.read, &written, nullptr) || written != c.read)
        return Fail(LastErrorText(), error);
      if (limits_.progress) limits_.progress(received, total);
    }
    // A connection that closes before the announced end leaves a cut file, not a download.
    if (total && received != total)
      return Fail("the connection closed after " + std::to_string(received) + " of " + std::to_string(total) + " bytes",
                  error);
    // The handle is closed before kept_ is set, so a failed close still removes the file.
    if (!CloseHandle(out_)) return Fail(LastErrorText(), error);
    out_ = INVALID_HANDLE_VALUE;
    kept_ = true;
    return FetchEnd::Done;
  }

 private:
  void Heard() {
    if (limits_.stallMs) bounds_.stallAt = GetTickCount64() + limits_.stallMs;
  }
  template <typename Start>
  FetchEnd Step(std::string& error, Start start) {
    DWORD code = ERROR_SUCCESS;
    StepEnd end = RunStep(*call_, bounds_, code, start);
    // A failed step takes the text of its error code; every other end maps through FromStep, and
    // End sets `error` only when the end is not Done.
    if (end == StepEnd::Failed) return Fail(InternetErrorText(code), error);
    return End(FromStep(end), error);
  }
  static FetchEnd Fail(const std::string& text, std::string& error) {
    error = text;
    return FetchEnd::Failed;
  }
  static FetchEnd End(FetchEnd end, std::string& error) {
    if (end != FetchEnd::Done) error = FetchEndText(end);
    return end;
  }

  std::wstring file_;
  const FetchLimits& limits_;
  WaitBounds bounds_;
  HINTERNET connection_ = nullptr, request_ = nullptr;
  Call* call_ = nullptr;
  HANDLE out_ = INVALID_HANDLE_VALUE;
  bool kept_ = false;
};

}  // namespace

FetchEnd FetchWithSession(HINTERNET session, const std::string& address, const std::string& file,
                          const FetchLimits& limits, std::string& error) {
  // On any exception the temporary Transfer is destroyed during unwinding, so its handles are
  // closed and its file removed.
  try {
    return Transfer(file, limits).Run(session, address, error);
  } catch (...) {
    error = "the download failed";
    return FetchEnd::Failed;
  }
}
