// Tag library: Load of a generated library of 200,000 tags and 50,000
// templates beside a bare read of its two files, and Retrieval of typical
// sentences. The allocs counter counts heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <set>
#include <string>

#include "common/read_file.h"
#include "taglib/library_source.h"
#include "taglib/tag_index.h"
#include "taglib/text_rules.h"

// Allocations are counted by replacing the global operators; they pair malloc
// and free themselves, which gcc takes for a mismatch once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocations{0};
void* operator new(size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kTags = 200000;
constexpr int kTemplates = 50000;
constexpr int kTagsPerTemplate = 8;

// A Chinese character of the tags (lead 0xB0-0xC7) or of filler text (lead 0xD8-0xF7).
std::string Hanzi(std::mt19937& random, bool filler) {
  std::string c(2, '\0');
  c[0] = static_cast<char>((filler ? 0xD8 : 0xB0) + random() % (filler ? 32 : 24));
  c[1] = static_cast<char>(0xA1 + random() % 94);
  return c;
}

struct Fixture {
  std::string dir, tagPath, templatePath;
  std::vector<std::string> tags;
  std::string filler;  // text with no tags

  Fixture() {
    std::mt19937 random(7);
    std::set<std::string> seen;
    taglib::LibrarySource source;
    source.version = "bench-1";
    source.tags.push_back({"public", 0.1f, 0});
    while (static_cast<int>(source.tags.size()) < kTags) {
      std::string text;
      for (int k = 0, n = 2 + random() % 3; k < n; ++k) text += Hanzi(random, false);
      if (seen.insert(text).second) source.tags.push_back({text, 0.5f + (random() % 20) / 10.0f, 0});
    }
    for (int i = 0; i < kTemplates; ++i) {
      taglib::SourceTemplate item;
      item.id = 100000 + i;
      item.capacity = 10 + random() % 50;
      std::set<int> picked;
      if (i % 10 == 0) picked.insert(0);  // public
      while (static_cast<int>(picked.size()) < kTagsPerTemplate) picked.insert(1 + random() % (kTags - 1));
      for (int t : picked) item.tags.push_back(source.tags[t].text);
      source.templates.push_back(std::move(item));
    }
    taglib::LibraryFiles files;
    std::vector<std::string> errors;
    if (!taglib::CompileLibrary(source, nullptr, "", files, errors)) std::abort();
    dir = (std::filesystem::temp_directory_path() / "taglib_bench").string();
    std::filesystem::create_directories(dir);
    tagPath = dir + "/tag.bin";
    templatePath = dir + "/tem.bin";
    std::ofstream(tagPath, std::ios::binary) << files.tagFile;
    std::ofstream(templatePath, std::ios::binary) << files.templateFile;
    for (const auto& tag : source.tags) tags.push_back(tag.text);
    for (int k = 0; k < 64; ++k) filler += Hanzi(random, true);
  }

  // A sentence of `chars` characters: tags spread through filler, or filler only.
  std::string Sentence(int chars, bool withTags, int variant) const {
    std::string text;
    size_t fill = static_cast<size_t>(variant) * 6 % 32;
    int tag = 1 + variant * 7919;
    while (static_cast<int>(text.size()) < chars * 2) {
      if (withTags && text.size() % 10 == 0) {
        const std::string& t = tags[tag++ % kTags];
        if (static_cast<int>((text.size() + t.size()) / 2) <= chars) {
          text += t;
          continue;
        }
      }
      text += filler.substr(fill % 62, 2);
      fill += 2;
    }
    return text;
  }
};

const Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_BareRead(benchmark::State& state) {
  const Fixture& data = Data();
  for (auto _ : state) {
    std::string tags, templates;
    ReadWholeFile(data.tagPath, tags);
    ReadWholeFile(data.templatePath, templates);
    benchmark::DoNotOptimize(tags.data());
    benchmark::DoNotOptimize(templates.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          (std::filesystem::file_size(data.tagPath) + std::filesystem::file_size(data.templatePath)));
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const Fixture& data = Data();
  taglib::TagIndex library;
  for (auto _ : state) {
    if (library.Load(data.tagPath, data.templatePath) != 0) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() *
                          (std::filesystem::file_size(data.tagPath) + std::filesystem::file_size(data.templatePath)));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Alternates between two sentences so that each call is a fresh retrieval;
// with repeat, one sentence over and over (the repeat rule).
void BM_Retrieval(benchmark::State& state) {
  const Fixture& data = Data();
  static taglib::TagIndex library;
  if (!library.Loaded() && library.Load(data.tagPath, data.templatePath) != 0) std::abort();
  taglib::SetDeveloperTextStream(nullptr);
  int chars = static_cast<int>(state.range(0));
  bool withTags = state.range(1) != 0;
  bool repeat = state.range(2) != 0;
  std::string sentences[2] = {data.Sentence(chars, withTags, 1), data.Sentence(chars, withTags, 2)};
  std::string buffer;
  long found = 0;
  buffer = sentences[0];
  library.Retrieval(buffer, taglib::kChannelChat);
  long before = g_allocations;
  size_t i = 0;
  for (auto _ : state) {
    buffer = sentences[repeat ? 0 : (++i & 1)];
    found += library.Retrieval(buffer, taglib::kChannelChat) >= 0;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations - before),
                                                benchmark::Counter::kAvgIterations);
  state.counters["matched"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Retrieval)
    ->ArgNames({"chars", "tags", "repeat"})
    ->Args({5, 1, 0})->Args({5, 0, 0})
    ->Args({15, 1, 0})->Args({15, 0, 0})
    ->Args({40, 1, 0})->Args({40, 0, 0})
    ->Args({15, 1, 1})
    ->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
