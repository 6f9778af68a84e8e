/*
 * Turns one posted request into the text reply callers act on. SendRequest converts every failure
 * into "exception": a null connection, a false Post or a thrown exception. It then cuts the reply
 * at its first zero byte and leaves the content rules to CheckReply. The rest releases
 * connections, runs downloads through one session kept for the whole process, and names download
 * endings.
 */
#include <algorithm>
#include <cctype>

#include "common/log.h"
#include "common/syserror.h"
#include "service/http.h"

std::string CheckReply(std::string reply, ReplyCheck check) {
  std::string prefix;
  if (reply.size() > 4) {
    prefix = reply.substr(0, 4);
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!reply.empty() && reply[0] == '<') reply = kExceptionReply;
  if (check == ReplyCheck::Url && prefix != "http") {
    WriteLog(Fmt("发送请求返回错误，错误码 %s", reply.c_str()));
    reply = kExceptionReply;
  }
  return reply;
}

std::string SendRequest(HttpConnection* connection, const std::string& request, ReplyCheck check,
                        const FailureBox& box, std::string* received) {
  std::string reply, error;
  // Cleared first, so a failed send leaves it empty.
  if (received) received->clear();
  bool sent = false;
  try {
    if (connection) sent = connection->Post(request, reply, error);
    else error = "no connection";
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = LastErrorText();
  }
  if (!sent) {
    if (check == ReplyCheck::Url) {
      WriteLog(Fmt("SendRequest异常 %s", error.c_str()));
      if (box) box(kNetworkFailureText);
    }
    return kExceptionReply;
  }
  // The reply is the buffer up to its first zero byte; the buffer never holds more than one read.
  reply.resize(std::min({reply.size(), reply.find('\0'), kReplyBufferSize}));
  if (received) *received = reply;
  return CheckReply(std::move(reply), check);
}

void SafeDeleteConnection(std::unique_ptr<HttpConnection>& connection) {
  try {
    connection.reset();
  } catch (...) {
    WriteLog(Fmt("SafeDeleteConnection %s", LastErrorText().c_str()));
  }
}

bool DownloadToFile(const std::string& address, const std::string& file, unsigned limitMs, std::string& error,
                    const std::atomic<bool>* cancel) {
  // A function-local static is created once, on the first download, even with several threads.
  static const std::unique_ptr<HttpSession> shared = CreateHttpSession();
  FetchLimits limits;
  limits.deadlineMs = limitMs;
  limits.cancel = cancel;
  return shared->Fetch(address, file, limits, error) == FetchEnd::Done;
}

const char* FetchEndText(FetchEnd end) {
  switch (end) {
    case FetchEnd::TooLarge: return "the download is larger than its size limit";
    case FetchEnd::Late: return "the download took longer than its time limit";
    case FetchEnd::Stalled: return "the download received nothing for too long";
    case FetchEnd::Cancelled: return "the download was cancelled";
    default: return "the download failed";
  }
}
