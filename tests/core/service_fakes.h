// Stand-ins for the platform parts of the picture service client: a session
// whose connections record what they send, a fixed tag library look-up, and
// a log file the test reads back.
#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "service/blend_request.h"

namespace fakes {

struct Wire {
  std::vector<std::string> sent;  // objects posted, in order
  std::vector<std::pair<std::string, int>> connects;
  std::vector<std::pair<unsigned, unsigned>> timeouts;
  unsigned connectTimeout = 0;
  std::function<bool(const std::string&, std::string&)> answer = [](const std::string&, std::string& reply) {
    reply = "http://service/files/1.png";
    return true;
  };
};

class Connection : public HttpConnection {
 public:
  explicit Connection(Wire& w) : w_(w) {}
  void SetTimeouts(unsigned s, unsigned r) override { w_.timeouts.push_back({s, r}); }
  bool Post(const std::string& object, std::string& reply, std::string& error) override {
    w_.sent.push_back(object);
    if (w_.answer(object, reply)) return true;
    error = "the service is down";
    return false;
  }

 private:
  Wire& w_;
};

class Session : public HttpSession {
 public:
  explicit Session(Wire& w) : w_(w) {}
  void SetConnectTimeout(unsigned ms) override { w_.connectTimeout = ms; }
  std::unique_ptr<HttpConnection> Connect(const std::string& host, int port) override {
    w_.connects.push_back({host, port});
    return std::make_unique<Connection>(w_);
  }

 private:
  Wire& w_;
};

// Looks sentences up in a fixed table (already lower-case); "banned" is masked.
class Lookup : public SentenceLookup {
 public:
  struct Entry {
    int templateId, kind;
    std::string keywords;
  };
  std::map<std::string, Entry> table;
  int retrievals = 0;

  int Retrieval(std::string& sentence, int) override {
    ++retrievals;
    for (char& c : sentence)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto it = table.find(sentence);
    if (it == table.end()) return -9;
    selected_ = it->second;
    return selected_.templateId;
  }
  int ResultKind() const override { return selected_.kind; }
  std::string Keywords() const override { return selected_.keywords; }
  void MaskBannedPhrases(std::string& sentence) override {
    for (size_t at; (at = sentence.find("banned")) != std::string::npos;) sentence.replace(at, 6, "******");
  }

 private:
  Entry selected_{};
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the diagnostic log at a fresh file for the lifetime of the object.
class ScopedLog {
 public:
  explicit ScopedLog(const std::string& path) : saved_(g_strLogFile) {
    g_strLogFile = path;
    std::remove(path.c_str());
  }
  ~ScopedLog() {
    std::remove(g_strLogFile.c_str());
    g_strLogFile = saved_;
  }
  std::string Text() const { return ReadAll(g_strLogFile); }

 private:
  std::string saved_;
};

}  // namespace fakes
