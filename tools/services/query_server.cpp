#include "tools/services/query_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace services {
namespace {

bool Wait(socket_t sock, short events, int ms) {
  pollfd p{sock, events, 0};
  return ::poll(&p, 1, ms) > 0;
}

// The connection's socket as cpp-httplib reads it; the first line of each
// request is read whole and handed on escaped for the parser.
class RequestLineStream : public httplib::Stream {
 public:
  RequestLineStream(socket_t sock, int readMs, int writeMs) : sock_(sock), readMs_(readMs), writeMs_(writeMs) {}

  void BeginRequest() {
    atRequestStart_ = true;
    sentTarget_.clear();
  }
  // The target as the client sent it, when it was escaped ("" otherwise).
  const std::string& SentTarget() const { return sentTarget_; }
  bool HasReadAhead() const { return !pending_.empty(); }

  bool is_readable() const override { return !pending_.empty() || Wait(sock_, POLLIN, readMs_); }
  bool is_writable() const override { return Wait(sock_, POLLOUT, writeMs_); }

  ssize_t read(char* ptr, size_t size) override {
    if (atRequestStart_) {
      atRequestStart_ = false;
      if (!ReadRequestLine()) return -1;
    }
    if (!pending_.empty()) {
      size_t n = std::min(size, pending_.size());
      std::memcpy(ptr, pending_.data(), n);
      pending_.erase(0, n);
      return static_cast<ssize_t>(n);
    }
    if (!Wait(sock_, POLLIN, readMs_)) return -1;
    return ::recv(sock_, ptr, size, 0);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  bool ReadRequestLine() {
    size_t end;
    while ((end = pending_.find('\n')) == std::string::npos) {
      char buffer[4096];
      if (pending_.size() > 1 << 20 || !Wait(sock_, POLLIN, readMs_)) return false;
      ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<size_t>(n));
    }
    std::string line = pending_.substr(0, end + 1);
    std::string escaped = EscapeQueryForParser(line);
    if (escaped != line) {
      size_t begin = line.find(' ') + 1;
      sentTarget_ = line.substr(begin, line.find(' ', begin) - begin);
      pending_.replace(0, end + 1, escaped);
    }
    return true;
  }

  template <typename Fn>
  void Address(Fn fn, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ip.clear();
    port = 0;
    if (fn(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(service);
    }
  }

  socket_t sock_;
  int readMs_, writeMs_;
  bool atRequestStart_ = false;
  std::string pending_;  // bytes read ahead (the rest of a request line's read)
  std::string sentTarget_;
};

}  // namespace

std::string EscapeQueryForParser(const std::string& requestLine) {
  size_t begin = requestLine.find(' ');
  if (begin == std::string::npos) return requestLine;
  size_t end = requestLine.find(' ', begin + 1);
  if (end == std::string::npos) end = requestLine.size();
  size_t query = requestLine.find('?', begin);
  if (query == std::string::npos || query >= end) return requestLine;
  std::string out = requestLine.substr(0, query + 1);
  bool inValue = false;  // past the first "=" of the current parameter
  for (size_t i = query + 1; i < end; ++i) {
    char c = requestLine[i];
    if (c == '&') inValue = false;
    if (c == '?' || (c == '=' && inValue)) {
      out += c == '?' ? "%3F" : "%3D";
      continue;
    }
    if (c == '=') inValue = true;
    out += c;
  }
  return out + requestLine.substr(end);
}

// One connection: keep-alive requests as cpp-httplib serves them, each
// request line read through the escaping stream.
bool QueryServer::process_and_close_socket(socket_t sock) {
  RequestLineStream stream(sock, static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                           static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
  bool ok = false;
  for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    bool readable = stream.HasReadAhead();
    for (time_t waited = 0; !readable && waited < keep_alive_timeout_sec_ * 10 && svr_sock_ != INVALID_SOCKET; ++waited)
      readable = Wait(sock, POLLIN, 100);
    if (!readable) break;
    stream.BeginRequest();
    bool closed = false;
    ok = process_request(stream, left == 1, closed, [&stream](httplib::Request& req) {
      if (!stream.SentTarget().empty()) req.target = stream.SentTarget();
    });
    if (!ok || closed) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace services
