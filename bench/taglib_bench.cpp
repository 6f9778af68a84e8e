// Tag library: Load of a generated library of 200,000 tags and 50,000
// templates beside a bare read of its two files, and Retrieval of typical
// sentences; each for the program's look-up (TagIndex) and the former one
// (ReferenceTagIndex) in the same run. The allocs counter counts heap
// allocations per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "common/read_file.h"
#include "taglib/reference/generated_library.h"
#include "taglib/reference/reference_tag_index.h"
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

struct Fixture {
  std::string dir, tagPath, templatePath;
  taglib::GeneratedLibrary library = taglib::GenerateLibrary(200000, 50000, 7);

  Fixture() {
    dir = (std::filesystem::temp_directory_path() / "taglib_bench").string();
    std::filesystem::create_directories(dir);
    tagPath = dir + "/tag.bin";
    templatePath = dir + "/tem.bin";
    std::ofstream(tagPath, std::ios::binary) << library.files.tagFile;
    std::ofstream(templatePath, std::ios::binary) << library.files.templateFile;
  }
};

const Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// The bare read: both files into strings, as Load reads them.
void ReadBothFiles(const Fixture& data) {
  std::string tags, templates;
  ReadWholeFile(data.tagPath, tags);
  ReadWholeFile(data.templatePath, templates);
  benchmark::DoNotOptimize(tags.data());
  benchmark::DoNotOptimize(templates.data());
}

void BM_BareRead(benchmark::State& state) {
  const Fixture& data = Data();
  for (auto _ : state) ReadBothFiles(data);
  state.SetBytesProcessed(state.iterations() *
                          (std::filesystem::file_size(data.tagPath) + std::filesystem::file_size(data.templatePath)));
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

// Library is TagIndex (the program's look-up) or ReferenceTagIndex (the
// former one, on the file format's table), side by side.
template <class Library>
void BM_Load(benchmark::State& state) {
  const Fixture& data = Data();
  Library library;
  for (auto _ : state) {
    if (library.Load(data.tagPath, data.templatePath) != 0) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() *
                          (std::filesystem::file_size(data.tagPath) + std::filesystem::file_size(data.templatePath)));
}
BENCHMARK(BM_Load<taglib::TagIndex>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<taglib::ReferenceTagIndex>)->Unit(benchmark::kMillisecond);

double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A bare read of both files and a Load, one after the other in every
// iteration, so that both meet the machine in the same state (and a change of
// the machine's speed during the run falls on both); the counter "ratio" is
// Load's processor time over the bare read's.
void BM_LoadOverBareRead(benchmark::State& state) {
  const Fixture& data = Data();
  taglib::TagIndex library;
  double read = 0, load = 0;
  for (auto _ : state) {
    library.Free();  // both start from the same free memory
    const double start = ThreadSeconds();
    ReadBothFiles(data);
    const double read_end = ThreadSeconds();
    if (library.Load(data.tagPath, data.templatePath) != 0) state.SkipWithError("load failed");
    read += read_end - start;
    load += ThreadSeconds() - read_end;
  }
  state.counters["ratio"] = read > 0 ? load / read : 0;
}
BENCHMARK(BM_LoadOverBareRead)->Unit(benchmark::kMillisecond);

// Alternates between two sentences so that each call is a fresh retrieval;
// with repeat, one sentence over and over (the repeat rule).
template <class Library>
void BM_Retrieval(benchmark::State& state) {
  const Fixture& data = Data();
  static Library library;
  if (!library.Loaded() && library.Load(data.tagPath, data.templatePath) != 0) std::abort();
  taglib::SetDeveloperTextStream(nullptr);
  int chars = static_cast<int>(state.range(0));
  bool withTags = state.range(1) != 0;
  bool repeat = state.range(2) != 0;
  std::string sentences[2] = {data.library.Sentence(chars, withTags, 1), data.library.Sentence(chars, withTags, 2)};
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
#define ZUNPA_RETRIEVAL_BENCHMARK(library)                 \
  BENCHMARK(BM_Retrieval<library>)                          \
      ->ArgNames({"chars", "tags", "repeat"})               \
      ->Args({5, 1, 0})->Args({5, 0, 0})                    \
      ->Args({15, 1, 0})->Args({15, 0, 0})                  \
      ->Args({40, 1, 0})->Args({40, 0, 0})                  \
      ->Args({15, 1, 1})                                    \
      ->Repetitions(5)->ReportAggregatesOnly(true)          \
      ->Unit(benchmark::kMicrosecond)
ZUNPA_RETRIEVAL_BENCHMARK(taglib::TagIndex);
ZUNPA_RETRIEVAL_BENCHMARK(taglib::ReferenceTagIndex);

}  // namespace

BENCHMARK_MAIN();
