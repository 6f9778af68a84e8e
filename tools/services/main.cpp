// zunpa-services: the stand-in picture-blending service and usage server.
//
//   /TextBlender?t=…&tid=…        picture chat: renders the sentence onto the
//   /TextBlenderTuLi?t=…&tid=…    template and replies with the picture's address
//                                 (picture gift: "address|template id|capacity")
//   /RecUsed?t=2&…                usage report: recorded, replies "OK"
//   /files/<name>                 the blended pictures (newest --keep kept)
//   /templates/<id>.png           the template pictures
//   /trickle/<name>               a blended or template picture sent a few bytes at a time (time-out tests)
//   /stall/<name>                 its first bytes, then nothing for a minute (a server that stalls);
//                                 a sentence beginning with "stall" is answered with such an address
//   /cut/<name>                   announces the whole picture, sends half of it and closes
//   /stats                        render times in microseconds since the last /stats?reset=1
//   /stats?at-once=1              the most blend requests served at the same time since then
//                                 (a pool of workers answers requests side by side)
//   /control?slow=MS&html=0|1&garbage=0|1&fail-tid=ID&slow-tid=ID
//                                 switch the slow, HTML-error and garbage-picture behaviours
//                                 (garbage: the blended "picture" is random bytes); requests for
//                                 template fail-tid are refused, those for slow-tid take 3 s more
//                                 (0: none)
//   /product/pc/...               with --release DIR: the update server (update_release.h);
//                                 --innet-port N adds the innet mode's test server, which
//                                 serves DIR/innet when it exists, else DIR
//
// Every request line is appended to <dir>/requests.log before it is answered, and
// every rendered sentence to <dir>/texts.log ("<picture name>\t<text>") and its
// template to <dir>/pictures.log ("<picture name>\t<template id>").
#include <httplib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "tools/services/catalogue.h"
#include "tools/services/draw.h"
#include "tools/services/picture_store.h"
#include "tools/services/update_release.h"
#include "tools/services/query_server.h"

namespace {

using services::Catalogue;

struct Options {
  std::string host = "127.0.0.1";
  std::vector<int> ports;
  std::string release;  // update server's release folder; empty: no update endpoints
  int innetPort = 0;
  std::string dir = "zunpa-services-data";
  std::string catalogue = ZUNPA_CATALOGUE;
  size_t keep = 500;
  int slowMs = 0;
  bool htmlError = false;
  bool garbage = false;
  size_t maxText = 100;  // characters
};

const char kUsage[] =
    "usage: zunpa-services [--host ADDR] [--port N]... [--dir DIR] [--catalogue FILE]\n"
    "                      [--keep N] [--slow MS] [--html-error] [--garbage-picture] [--max-text N]\n"
    "                      [--release DIR [--innet-port N]]\n";

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--html-error") o.htmlError = true;
    else if (a == "--garbage-picture") o.garbage = true;
    else if (a == "--host" && value(o.host)) continue;
    else if (a == "--dir" && value(o.dir)) continue;
    else if (a == "--catalogue" && value(o.catalogue)) continue;
    else if (a == "--release" && value(o.release)) continue;
    else if (a == "--innet-port" && value(v)) o.innetPort = std::atoi(v.c_str());
    else if (a == "--port" && value(v)) o.ports.push_back(std::atoi(v.c_str()));
    else if (a == "--keep" && value(v)) o.keep = std::strtoul(v.c_str(), nullptr, 10);
    else if (a == "--slow" && value(v)) o.slowMs = std::atoi(v.c_str());
    else if (a == "--max-text" && value(v)) o.maxText = std::strtoul(v.c_str(), nullptr, 10);
    else return false;
  }
  if (o.ports.empty()) o.ports.push_back(ZUNPA_DEFAULT_PORT);
  return true;
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

long long NowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

// The text with its control bytes written as \xNN (one line per entry in a log).
std::string VisibleBytes(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

class Service {
 public:
  Service(const Options& o, Catalogue catalogue)
      : o_(o),
        catalogue_(std::move(catalogue)),
        store_(o.dir + "/files", o.keep),
        log_(o.dir + "/requests.log"),
        texts_(o.dir + "/texts.log"),
        pictures_(o.dir + "/pictures.log"),
        slowMs_(o.slowMs),
        html_(o.htmlError),
        garbage_(o.garbage) {}

  void Install(httplib::Server& s) {
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      log_.Write(req.method + " " + req.target);
      // Blend requests are slowed down where they are counted (Blend).
      if (req.path != "/control" && !IsBlend(req) && slowMs_ > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(slowMs_.load()));
      return httplib::Server::HandlerResponse::Unhandled;
    });
    auto both = [&s](const char* path, httplib::Server::Handler h) {
      s.Get(path, h);
      s.Post(path, h);
    };
    both("/TextBlender", [this](const auto& req, auto& res) { Blend(req, res, false); });
    both("/TextBlenderTuLi", [this](const auto& req, auto& res) { Blend(req, res, true); });
    both("/RecUsed", [this](const auto& req, auto& res) { Usage(req, res); });
    both("/stats", [this](const auto& req, auto& res) { Stats(req, res); });
    both("/control", [this](const auto& req, auto& res) { Control(req, res); });
    s.Get(R"(/trickle/([\w.-]+))", [this](const auto& req, auto& res) { Trickle(req, res); });
    s.Get(R"(/stall/([\w.-]+))", [this](const auto& req, auto& res) { Stall(req, res); });
    s.Get(R"(/cut/([\w.-]+))", [this](const auto& req, auto& res) { Cut(req, res); });
    s.set_mount_point("/files", o_.dir + "/files");
    s.set_mount_point("/templates", o_.dir + "/templates");
  }

  bool DrawTemplates() {
    for (const auto& [id, t] : catalogue_) {
      std::string path = o_.dir + "/templates/" + std::to_string(id) + ".png";
      struct stat st;
      if (stat(path.c_str(), &st) != 0 && !services::WriteTemplatePng(t, path)) return false;
    }
    return true;
  }

 private:
  // The client asks for "gzip, deflate" but reads the reply as plain text, as
  // the service always answered: a type that the server never compresses.
  static constexpr char kReplyType[] = "application/octet-stream";

  static void Reply(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, kReplyType);
  }

  static bool IsBlend(const httplib::Request& req) {
    return req.path == "/TextBlender" || req.path == "/TextBlenderTuLi";
  }

  // Counts the blend requests being served while it lives.
  class Serving {
   public:
    explicit Serving(Service& s) : s_(s) {
      int now = ++s_.serving_;
      for (int most = s_.mostAtOnce_; now > most && !s_.mostAtOnce_.compare_exchange_weak(most, now);) {
      }
    }
    ~Serving() { --s_.serving_; }

   private:
    Service& s_;
  };

  void Blend(const httplib::Request& req, httplib::Response& res, bool gift) {
    Serving serving(*this);
    if (slowMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slowMs_.load()));
    if (html_) {
      return Reply(res, 500, "<html><head><title>500</title></head><body><h1>Internal Server Error</h1></body></html>");
    }
    std::string tid = req.get_param_value("tid");
    char* end = nullptr;
    long id = std::strtol(tid.c_str(), &end, 10);
    if (tid.empty() || *end || !req.has_param("n") || !req.has_param("c")) return Reply(res, 400, "ERR bad query");
    std::string text = req.get_param_value("t");
    if (text.empty()) return Reply(res, 400, "ERR missing text");
    if (Utf8Length(text) > o_.maxText) return Reply(res, 400, "ERR text too long");
    if (id == failTid_) return Reply(res, 404, "ERR unknown template");
    if (id == slowTid_) std::this_thread::sleep_for(std::chrono::seconds(3));
    auto it = catalogue_.find(static_cast<int>(id));
    if (it == catalogue_.end() || it->second.gift != gift) return Reply(res, 404, "ERR unknown template");

    std::string name = store_.NewName();
    long long begin = NowUs();
    bool written = garbage_ ? WriteGarbage(store_.PathOf(name))
                            : services::WriteBlendedPng(it->second, text, store_.PathOf(name));
    if (!written) return Reply(res, 500, "ERR render failed");
    RecordRender(NowUs() - begin);
    texts_.Write(name + "\t" + VisibleBytes(text));
    pictures_.Write(name + "\t" + std::to_string(id));
    store_.Stored(name);
    const bool stall = text.rfind("stall", 0) == 0;
    std::string address = "http://" + HostOf(req) + (stall ? "/stall/" : "/files/") + name;
    if (gift) address += "|" + std::to_string(id) + "|" + std::to_string(it->second.capacity);
    Reply(res, 200, address);
  }

  void Usage(const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("t") != "2" || !req.has_param("c")) return Reply(res, 400, "ERR bad query");
    Reply(res, 200, "OK");
  }

  // A blended or template picture by name; false when there is none.
  bool ReadPicture(const std::string& name, std::string& bytes) const {
    FILE* f = std::fopen(store_.PathOf(name).c_str(), "rb");
    if (!f) f = std::fopen((o_.dir + "/templates/" + name).c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    return true;
  }

  void Trickle(const httplib::Request& req, httplib::Response& res) {
    std::string bytes;
    if (!ReadPicture(req.matches[1], bytes)) return Reply(res, 404, "ERR no such picture");
    res.set_content_provider(bytes.size(), "image/png", [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      sink.write(bytes.data() + offset, std::min<size_t>(length, 16));
      return true;
    });
  }

  void Stall(const httplib::Request& req, httplib::Response& res) {
    std::string bytes;
    if (!ReadPicture(req.matches[1], bytes)) return Reply(res, 404, "ERR no such picture");
    res.set_content_provider(bytes.size(), "image/png", [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
      if (offset == 0) return sink.write(bytes.data(), std::min<size_t>(length, 16));
      std::this_thread::sleep_for(std::chrono::seconds(60));
      return false;
    });
  }

  // Announces the whole picture, sends its first half and closes the connection.
  void Cut(const httplib::Request& req, httplib::Response& res) {
    std::string bytes;
    if (!ReadPicture(req.matches[1], bytes)) return Reply(res, 404, "ERR no such picture");
    res.set_content_provider(bytes.size(), "image/png", [bytes](size_t offset, size_t, httplib::DataSink& sink) {
      return offset == 0 && sink.write(bytes.data(), bytes.size() / 2);
    });
  }

  void Stats(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(statsMutex_);
    std::string out;
    if (req.get_param_value("at-once") == "1") {
      out = std::to_string(mostAtOnce_.load());
    } else {
      for (long long us : renders_) out += (out.empty() ? "" : ",") + std::to_string(us);
    }
    if (req.get_param_value("reset") == "1") {
      renders_.clear();
      mostAtOnce_ = 0;
    }
    Reply(res, 200, out);
  }

  void Control(const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("slow")) slowMs_ = std::atoi(req.get_param_value("slow").c_str());
    if (req.has_param("html")) html_ = req.get_param_value("html") == "1";
    if (req.has_param("garbage")) garbage_ = req.get_param_value("garbage") == "1";
    if (req.has_param("fail-tid")) failTid_ = std::atol(req.get_param_value("fail-tid").c_str());
    if (req.has_param("slow-tid")) slowTid_ = std::atol(req.get_param_value("slow-tid").c_str());
    Reply(res, 200, "slow=" + std::to_string(slowMs_.load()) + " html=" + (html_ ? "1" : "0") +
                        " garbage=" + (garbage_ ? "1" : "0"));
  }

  // A "picture" of random bytes under the usual name.
  static bool WriteGarbage(const std::string& path) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::string bytes(4096, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  }

  void RecordRender(long long us) {
    std::lock_guard<std::mutex> lock(statsMutex_);
    renders_.push_back(us);
  }

  std::string HostOf(const httplib::Request& req) const {
    std::string host = req.get_header_value("Host");
    return host.empty() ? o_.host + ":" + std::to_string(o_.ports.front()) : host;
  }

  const Options& o_;
  Catalogue catalogue_;
  services::PictureStore store_;
  services::RequestLog log_;
  services::RequestLog texts_;  // "<picture name>\t<sentence as rendered>", control bytes as \xNN
  services::RequestLog pictures_;  // "<picture name>\t<template id>"
  std::atomic<int> slowMs_;
  std::atomic<bool> html_;
  std::atomic<bool> garbage_;
  std::atomic<long> failTid_{0}, slowTid_{0};
  std::mutex statsMutex_;
  std::vector<long long> renders_;
  std::atomic<int> serving_{0};     // blend requests being served now
  std::atomic<int> mostAtOnce_{0};  // the most at the same time since the last reset
};

// Requests are answered side by side by this many workers.
constexpr size_t kWorkers = 16;

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::cerr << kUsage;
    return 2;
  }
  Catalogue catalogue;
  if (!services::LoadCatalogue(o.catalogue, catalogue)) {
    std::cerr << "zunpa-services: no templates in " << o.catalogue << "\n";
    return 1;
  }
  for (const std::string& d : {o.dir, o.dir + "/files", o.dir + "/templates"}) mkdir(d.c_str(), 0755);
  Service service(o, std::move(catalogue));
  if (!service.DrawTemplates()) {
    std::cerr << "zunpa-services: cannot draw the templates into " << o.dir << "/templates\n";
    return 1;
  }
  std::vector<std::unique_ptr<services::QueryServer>> servers;
  for (int port : o.ports) {
    auto s = std::make_unique<services::QueryServer>();
    s->set_tcp_nodelay(true);  // replies leave at once: no delayed-ACK waits on loopback
    s->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    service.Install(*s);
    if (!o.release.empty()) services::InstallUpdateEndpoints(*s, o.release);
    if (!s->bind_to_port(o.host, port)) {
      std::cerr << "zunpa-services: cannot listen on " << o.host << ":" << port << "\n";
      return 1;
    }
    servers.push_back(std::move(s));
  }
  if (o.innetPort) {  // the innet mode's test server: update endpoints only
    auto s = std::make_unique<services::QueryServer>();
    s->set_tcp_nodelay(true);
    struct stat st;
    std::string innet = o.release + "/innet";
    services::InstallUpdateEndpoints(*s, stat(innet.c_str(), &st) == 0 ? innet : o.release);
    if (o.release.empty() || !s->bind_to_port(o.host, o.innetPort)) {
      std::cerr << "zunpa-services: cannot serve the test server on " << o.host << ":" << o.innetPort << "\n";
      return 1;
    }
    servers.push_back(std::move(s));
  }
  std::vector<std::thread> threads;
  for (auto& s : servers) threads.emplace_back([&s] { s->listen_after_bind(); });
  std::cout << "zunpa-services: listening on " << o.host;
  for (int port : o.ports) std::cout << " :" << port;
  std::cout << ", files in " << o.dir << std::endl;
  for (auto& t : threads) t.join();
  return 0;
}
