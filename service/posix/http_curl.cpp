// The request layer on Linux, through libcurl: the same POST, headers and
// single bounded read as the WinInet transport.
#include <curl/curl.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "service/http.h"

namespace {

// curl_global_init must run before any easy handle exists; call_once lets whichever comes first, a
// CurlSession or CurlFetch, do it exactly once, and every later caller skips it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Keeps at most kReplyBufferSize bytes, as one read into the reply buffer would.
size_t KeepReply(char* data, size_t size, size_t count, void* user) {
  // The full count is always returned, because returning less would make libcurl end the transfer
  // with a write error; bytes past the limit are read and dropped. Example: chunks of 40000 and
  // 30000 bytes keep 40000, then 25535, so the reply stops at 65535.
  auto* reply = static_cast<std::string*>(user);
  size_t bytes = size * count;
  if (reply->size() < kReplyBufferSize) reply->append(data, std::min(bytes, kReplyBufferSize - reply->size()));
  return bytes;
}

class CurlConnection : public HttpConnection {
 public:
  CurlConnection(std::string host, int port, unsigned connectMs)
      : base_("http://" + host + ":" + std::to_string(port)), connectMs_(connectMs) {
    // This can yield null; Send then reports the failure instead of using the handle.
    curl_ = curl_easy_init();
  }
  ~CurlConnection() override {
    if (curl_) curl_easy_cleanup(curl_);
  }
  void SetTimeouts(unsigned sendMs, unsigned receiveMs) override {
    // libcurl knows no separate send timeout: the whole exchange gets both.
    transferMs_ = sendMs + receiveMs;
  }
  bool Post(const std::string& object, std::string& reply, std::string& error) override {
    return Send(true, object, reply, error);
  }
  bool Get(const std::string& object, std::string& reply, std::string& error) override {
    return Send(false, object, reply, error);
  }

 private:
  bool Send(bool post, const std::string& object, std::string& reply, std::string& error) {
    if (!curl_) {
      error = "curl_easy_init failed";
      return false;
    }
    CURL* c = curl_;
    // The reset clears every option of the previous request; without it, the POST options set by a
    // Post would stay on a later Get.
    curl_easy_reset(c);
    std::string url = base_ + object;
    // libcurl keeps a pointer to this list rather than a copy, so it is freed only after the
    // perform.
    curl_slist* headers = nullptr;
    for (const char* h : {"Accept: */*", "Content-Type: application/x-www-form-urlencoded",
                          "Accept-Language: zh-cn", "Accept-Encoding: gzip, deflate"})
      headers = curl_slist_append(headers, h);
    reply.clear();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    if (post) {
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      // An empty body of size zero sends a POST with no content; without these two options libcurl
      // would try to read a body through its read callback.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // Without signals, timeouts do not rely on SIGALRM, which a program with several threads
    // cannot share.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // loopback and service hosts are reached directly
    if (connectMs_) curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs_));
    // The total timeout adds the connect time. Example: connect 30000 with SetTimeouts(30000,
    // 30000) gives 90000 ms. Neither limit is set while its value is zero.
    if (transferMs_) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(connectMs_ + transferMs_));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, KeepReply);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    // An HTTP error status is not a libcurl error here, so an error page comes back as a reply, as
    // the interface requires.
    if (rc != CURLE_OK) {
      error = curl_easy_strerror(rc);
      return false;
    }
    return true;
  }

  CURL* curl_ = nullptr;
  std::string base_;
  unsigned connectMs_;
  unsigned transferMs_ = 0;
};

// <chrono> cannot be compiled with the GBK execution character set: plain clock.
uint64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// `end` stays Done until CheckLimits chooses a reason. `lastHeard` moves only when the received
// count changes.
struct DownloadState {
  FILE* file;
  const FetchLimits& limits;
  uint64_t begin, lastHeard;
  curl_off_t lastBytes;
  FetchEnd end;
};

// Called at every progress notification: ends the download at its limits.
int CheckLimits(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* s = static_cast<DownloadState*>(user);
  const FetchLimits& l = s->limits;
  const uint64_t t = NowMs();
  // Checks run in a fixed order: cancel, size, deadline, stall. A nonzero return makes libcurl
  // abort, and `end` keeps the reason. Example: with stallMs 5000 and bytes last changing at 10000
  // ms, a call at 15001 ms gives Stalled. An unknown total is 0, so it never exceeds the size
  // limit.
  if (now != s->lastBytes) s->lastBytes = now, s->lastHeard = t;
  if (l.cancel && *l.cancel) s->end = FetchEnd::Cancelled;
  else if (l.maxBytes && (static_cast<uint64_t>(now) > l.maxBytes || static_cast<uint64_t>(total) > l.maxBytes))
    s->end = FetchEnd::TooLarge;
  else if (l.deadlineMs && t - s->begin > l.deadlineMs) s->end = FetchEnd::Late;
  else if (l.stallMs && t - s->lastHeard > l.stallMs) s->end = FetchEnd::Stalled;
  if (s->end != FetchEnd::Done) return 1;
  if (l.progress && now > 0) l.progress(static_cast<uint64_t>(now), static_cast<uint64_t>(total));
  return 0;
}

FetchEnd CurlFetch(const std::string& address, const std::string& file, const FetchLimits& limits,
                   std::string& error) {
  GlobalInit();
  CURL* c = curl_easy_init();
  if (!c) {
    error = "curl_easy_init failed";
    return FetchEnd::Failed;
  }
  const uint64_t begin = NowMs();
  // The file is created before any network traffic, so an unwritable path fails at once.
  DownloadState state{std::fopen(file.c_str(), "wb"), limits, begin, begin, 0, FetchEnd::Done};
  if (!state.file) {
    curl_easy_cleanup(c);
    error = "cannot create " + file;
    return FetchEnd::Failed;
  }
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  // An HTTP error status fails the transfer, so an error page is never saved as the file.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, state.file);
  // Progress notifications are off by default; turning them on is what makes CheckLimits run at
  // all.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckLimits);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
  CURLcode rc = curl_easy_perform(c);
  curl_easy_cleanup(c);
  const bool closed = std::fclose(state.file) == 0;
  // A limit reason wins over libcurl's code, which after an abort only says the callback stopped
  // it. Otherwise Done needs both a successful perform and a successful fclose, since fclose
  // flushes the last buffered bytes. Example: perform OK but fclose fails gives Failed with
  // "cannot write".
  FetchEnd end = state.end != FetchEnd::Done ? state.end : rc == CURLE_OK && closed ? FetchEnd::Done : FetchEnd::Failed;
  if (end != FetchEnd::Done) {
    if (state.end != FetchEnd::Done) error = FetchEndText(end);
    else error = rc == CURLE_OK ? "cannot write " + file : curl_easy_strerror(rc);
    std::remove(file.c_str());
  }
  return end;
}

class CurlSession : public HttpSession {
 public:
  CurlSession() { GlobalInit(); }
  void SetConnectTimeout(unsigned ms) override { connectMs_ = ms; }
  std::unique_ptr<HttpConnection> Connect(const std::string& host, int port) override {
    // Each connection takes the connect timeout when it is created; a later SetConnectTimeout does
    // not change connections that already exist.
    if (host.empty()) return nullptr;
    return std::make_unique<CurlConnection>(host, port, connectMs_);
  }
  FetchEnd Fetch(const std::string& address, const std::string& file, const FetchLimits& limits,
                 std::string& error) override {
    return CurlFetch(address, file, limits, error);
  }

 private:
  unsigned connectMs_ = 0;
};

}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession() { return std::make_unique<CurlSession>(); }
