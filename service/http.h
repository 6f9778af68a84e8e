// The HTTP request layer of the picture service client: every service request
// is a POST without a body whose reply is read once as text; every kind of
// failure becomes the reply "exception". The connections are platform objects
// (WinInet on Windows, libcurl on Linux) behind the two small interfaces below.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The reply that stands for a missing or unusable reply.
inline constexpr char kExceptionReply[] = "exception";
// At most this many reply bytes are read, with one single read.
inline constexpr size_t kReplyBufferSize = 65535;
// Connect, send and receive timeouts of the blend requests.
inline constexpr unsigned kBlendTimeoutMs = 30000;

enum class ReplyCheck {
  Url,   // the reply must be a picture address
  None,  // any reply is passed back
};

// Shown to the user when a blend request fails on the network (the window
// program shows a message box, the command-line tool prints it).
using FailureBox = std::function<void(const std::string& gbkText)>;
inline constexpr char kNetworkFailureText[] = "提交失败，\n请检查您的网络连接!";

// One connection to one host and port, borrowed by SendRequest.
class HttpConnection {
 public:
  virtual ~HttpConnection() = default;
  // Send and receive timeouts of the following requests, in this order.
  virtual void SetTimeouts(unsigned sendMs, unsigned receiveMs) = 0;
  // Opens a POST request for `object` (path and query, already escaped) with
  // the four request headers, sends it without a body and reads the reply with
  // one read of at most kReplyBufferSize bytes. A reply with an HTTP error
  // status is still a reply. False with a message when the request failed.
  virtual bool Post(const std::string& object, std::string& reply, std::string& error) = 0;
  // The same as a GET that never takes its answer from a cache (the updater's
  // version requests).
  virtual bool Get(const std::string& object, std::string& reply, std::string& error) {
    (void)object, (void)reply;
    error = "GET is not supported here";
    return false;
  }
  // Called from another thread: a request running on the connection fails at
  // once, and so does every later one. The default does nothing.
  virtual void Abort() {}
};

// What bounds one download to a file. Zero means no bound.
struct FetchLimits {
  unsigned deadlineMs = 0;   // the whole download
  unsigned stallMs = 0;      // the longest wait for the next bytes (or the answer)
  uint64_t maxBytes = 0;     // a larger file is refused (by its announced size or as it grows)
  const std::atomic<bool>* cancel = nullptr;  // set by another thread: the download ends at once
  // Called on the downloading thread as bytes arrive; total is 0 when the server did not say.
  std::function<void(uint64_t received, uint64_t total)> progress;
};

enum class FetchEnd { Done, Failed, TooLarge, Late, Stalled, Cancelled };
// What ended a download that did not fail on the network.
const char* FetchEndText(FetchEnd end);

// A session: its options, the connections opened from it and its downloads.
class HttpSession {
 public:
  virtual ~HttpSession() = default;
  virtual void SetConnectTimeout(unsigned ms) = 0;
  // Null when the connection cannot be opened.
  virtual std::unique_ptr<HttpConnection> Connect(const std::string& host, int port) = 0;
  // GETs `address` (never from a cache) and streams the body into `file` (GBK
  // path, replaced), within the limits. An answer with an HTTP error status
  // fails. Anything but Done removes the file and says why in `error`.
  virtual FetchEnd Fetch(const std::string& address, const std::string& file, const FetchLimits& limits,
                         std::string& error) {
    (void)address, (void)file, (void)limits;
    error = "downloads are not supported here";
    return FetchEnd::Failed;
  }
};

// The platform's session (WinInet or libcurl).
std::unique_ptr<HttpSession> CreateHttpSession();

// Downloads `address` into `file` (GBK path) through a session shared by the
// whole process; gives up once `limitMs` have passed since the download began,
// or once `cancel` is set. A partial file is removed. False with a message on
// failure.
bool DownloadToFile(const std::string& address, const std::string& file, unsigned limitMs, std::string& error,
                    const std::atomic<bool>* cancel = nullptr);

// Steps 6 to 8 of a request: the "<" rule and, with check Url, the "http"
// prefix rule (logs "发送请求返回错误，错误码 %s").
std::string CheckReply(std::string reply, ReplyCheck check);

// Sends one request on the connection and returns the checked reply or
// "exception". A network failure with check Url calls `box` once, then logs
// "SendRequest异常 %s"; with check None it is silent. `received`, when given,
// gets the reply as read, before the checks ("" when nothing was received).
std::string SendRequest(HttpConnection* connection, const std::string& request, ReplyCheck check,
                        const FailureBox& box, std::string* received = nullptr);

// Releases a connection; never throws.
void SafeDeleteConnection(std::unique_ptr<HttpConnection>& connection);
