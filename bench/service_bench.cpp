// The road of one sentence on loopback: look-up in a tag library built from the
// template catalogue, request, the stand-in's render, download. 200 sentences;
// the stand-in reports its own render time of each picture, the rest is the
// client's share. Needs build/native/dist/zunpa-services (the native build).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/identity.h"
#include "service/blend_request.h"
#include "service/tag_lookup.h"
#include "taglib/library_source.h"
#include "taglib/tag_index.h"

namespace {

constexpr int kPort = 8795;
constexpr int kSentences = 200;
const std::string kBase = "http://127.0.0.1:" + std::to_string(kPort) + "/";
const std::string kData = "/tmp/zunpa-service-bench";

double NowMs(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t{};
  clock_gettime(clock, &t);
  // Milliseconds from the chosen clock: the monotonic clock for elapsed time, the process CPU
  // clock for the client's processing time.
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string ReadAll(const std::string& path) {
  // An unreadable file gives an empty string, which then fails to parse as a catalogue.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The picture chat library: one tag per catalogue theme, "public" on every template.
bool BuildLibrary(taglib::TagIndex& library) {
  std::string catalogueText = ReadAll(ZUNPA_SOURCE_DIR "/libraries/catalogue.tsv");
  taglib::Catalogue catalogue;
  std::vector<std::string> errors;
  if (!taglib::ParseCatalogue(catalogueText, catalogue, errors)) return false;
  std::string source = "version bench\ntag public 1\n";
  std::set<std::string> themes;
  for (const auto& [id, e] : catalogue)
    if (e.channel == "chat" && themes.insert(e.theme).second) source += "tag " + e.theme + " 10\n";
  for (const auto& [id, e] : catalogue)
    if (e.channel == "chat") source += "template " + std::to_string(id) + " : " + e.theme + " public\n";
  taglib::LibrarySource parsed;
  taglib::LibraryFiles files;
  if (!taglib::ParseLibrarySource(source, parsed, errors) ||
      !taglib::CompileLibrary(parsed, &catalogue, "chat", files, errors)) {
    for (const auto& e : errors) std::fprintf(stderr, "library: %s\n", e.c_str());
    return false;
  }
  // The compiled files are loaded straight from memory; LoadBytes gives 0 on success.
  return library.LoadBytes(files.tagFile.data(), files.tagFile.size(), files.templateFile.data(),
                           files.templateFile.size()) == 0;
}

// Everyday sentences (GBK), each a little different.
std::vector<std::string> Sentences() {
  const char* base[] = {"今天好累", "早上好呀", "晚安，做个好梦", "谢谢你的帮助", "哈哈大笑",
                        "好久不见，最近怎么样", "我生气了", "生日快乐", "加油，你可以的", "在吗？"};
  std::vector<std::string> out;
  for (int i = 0; i < kSentences; ++i)
    out.push_back(std::string(base[i % 10]) + (i >= 10 ? std::to_string(i) : ""));
  return out;
}

pid_t StartStandIn() {
  std::string bin = ZUNPA_SOURCE_DIR "/build/native/dist/zunpa-services";
  pid_t pid = fork();
  if (pid == 0) {
    // The child sends the service's standard output to the null device and replaces itself with
    // the service; exit code 127 marks a failed exec.
    std::freopen("/dev/null", "w", stdout);
    execl(bin.c_str(), bin.c_str(), "--dir", kData.c_str(), "--port", std::to_string(kPort).c_str(), "--keep", "300",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string error;
  // Polls up to 300 times, 100 ms apart, so the service has about 30 seconds to come up; the same
  // request clears its counters before timing starts.
  for (int i = 0; i < 300; ++i) {
    if (DownloadToFile(kBase + "stats?reset=1", kData + "/stats.txt", 1000, error)) return pid;
    usleep(100000);
  }
  // Not waited for here; -1 tells the caller the service never answered.
  kill(pid, SIGTERM);
  return -1;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  // Nearest rank after sorting a copy: with 200 values p 0.95 gives 199 × 0.95 + 0.5 = 189.55, so
  // index 189.
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

void BM_SentenceRoad(benchmark::State& state) {
  taglib::TagIndex library;
  if (!BuildLibrary(library)) return state.SkipWithError("cannot build the tag library");
  pid_t standIn = StartStandIn();
  if (standIn < 0) return state.SkipWithError("zunpa-services did not start (build the native preset)");
  TagIndexLookup lookup(library);
  ClientValues values;
  values.tempFolder = kData + "/client-";
  // The id is enciphered the way InitIdentity stores it, so requests carry the same form as the
  // real client.
  values.machineId = EncipherMachineId("001A2B3C4D5E1234AB", DefaultCipherKey());
  values.partner = "1000";
  BlendRequest request(TUYU, values, &lookup);
  ServiceAddresses addresses = DefaultServiceAddresses();
  addresses.blendService = addresses.usageServer = kBase;
  request.SetupEndpoints(addresses);
  std::vector<std::string> sentences = Sentences();
  std::vector<double> road;
  int failed = 0;
  double cpuBegin = NowMs(CLOCK_PROCESS_CPUTIME_ID);
  // Iterations(1) below runs this loop once, so each sentence is timed exactly once.
  for (auto _ : state) {
    for (const std::string& s : sentences) {
      double begin = NowMs();
      if (request.Post(s) != Done) ++failed;
      road.push_back(NowMs() - begin);
    }
  }
  // CPU time is spread over every sentence, the failed ones included.
  double cpuPerSentence = (NowMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBegin) / sentences.size();
  std::string error;
  // Downloads the per-picture render times gathered since the reset at start-up, and clears them
  // again.
  DownloadToFile(kBase + "stats?reset=1", kData + "/stats.txt", 5000, error);
  kill(standIn, SIGTERM);
  waitpid(standIn, nullptr, 0);

  std::vector<double> render, client;
  std::istringstream stats(ReadAll(kData + "/stats.txt"));
  // The stats text is comma-separated microseconds, turned into milliseconds here.
  for (std::string us; std::getline(stats, us, ',');) render.push_back(std::stod(us) / 1000);
  // Render times pair with road times by position, so one missing entry or one failed sentence
  // voids the whole run.
  if (render.size() != road.size() || failed) return state.SkipWithError("some sentences failed");
  // The client's share of each sentence is its road time minus the service's own render time.
  for (size_t i = 0; i < road.size(); ++i) client.push_back(road[i] - render[i]);
  state.counters["road_median_ms"] = Percentile(road, 0.5);
  state.counters["road_p95_ms"] = Percentile(road, 0.95);
  state.counters["render_median_ms"] = Percentile(render, 0.5);
  state.counters["render_p95_ms"] = Percentile(render, 0.95);
  state.counters["client_median_ms"] = Percentile(client, 0.5);
  state.counters["client_p95_ms"] = Percentile(client, 0.95);
  state.counters["client_cpu_ms"] = cpuPerSentence;  // the client's own processor time per sentence
}
// One iteration only: the 200 sentences inside it are the samples, reported in milliseconds.
BENCHMARK(BM_SentenceRoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
