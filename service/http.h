// The HTTP request layer of the picture service client: every service request
// is a POST without a body whose reply is read once as text; every kind of
// failure becomes the reply "exception". The connections are platform objects
// (WinInet on Windows, libcurl on Linux) behind the two small interfaces below.
#pragma once

#include <atomic>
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
  // Called from another thread: a request running on the connection fails at
  // once, and so does every later one. The default does nothing.
  virtual void Abort() {}
};

// A session: its options and the connections opened from it.
class HttpSession {
 public:
  virtual ~HttpSession() = default;
  virtual void SetConnectTimeout(unsigned ms) = 0;
  // Null when the connection cannot be opened.
  virtual std::unique_ptr<HttpConnection> Connect(const std::string& host, int port) = 0;
};

// The platform's session (WinInet or libcurl).
std::unique_ptr<HttpSession> CreateHttpSession();

// Downloads `address` into `file` (GBK path); gives up once `limitMs` have
// passed since the download began, or once `cancel` is set. A partial file is
// removed. False with a message on failure.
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
