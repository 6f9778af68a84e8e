// CXmlReader load-and-index against pugixml's parse, side by side, on the
// shipped default skin's layout file and on generated layout-like files of
// 1 MB and 50 MB. Counters: bytes per second, elements, and memory per element
// (the reader's records plus its copy of the text; pugixml's allocations).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "xml/xml_reader.h"

#if __has_include(<pugixml.hpp>)
#include <pugixml.hpp>
// The pugixml benchmarks below are compiled only when the header can be found.
#define ZUNPA_HAVE_PUGIXML 1
#endif

namespace {

// Reads the file's raw bytes; ZUNPA_SOURCE_DIR comes from the build. A missing file yields an
// empty string.
std::string SkinFile() {
  std::ifstream in(std::string(ZUNPA_SOURCE_DIR) + "/skins/default/config.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A layout file made of window sections like the skins', repeated to `bytes`.
std::string LayoutLike(size_t bytes) {
  // Each pass appends one section whose tag names carry the index, so names vary. That is ten
  // elements and a comment per pass. The loop stops once the size reaches `bytes`, so the text
  // runs over by less than one section plus the closing tag.
  std::string text = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<config>\r\n";
  char buffer[512];
  for (int i = 0; text.size() < bytes; ++i) {
    std::snprintf(buffer, sizeof buffer,
                  "  <channel%d buttonmini=\"channel\\close.png\" width=\"%d\" height=\"%d\">\r\n"
                  "    <close>\r\n", i, 300 + i % 97, 200 + i % 89);
    text += buffer;
    for (const char* state : {"hover", "normal", "unable", "press", "dst"}) {
      std::snprintf(buffer, sizeof buffer, "      <%s left=\"%d\" top=\"%d\" width=\"%d\" height=\"%d\"/>\r\n",
                    state, i % 400, i % 300, 20 + i % 9, 18 + i % 7);
      text += buffer;
    }
    text += "    </close>\r\n    <title>\r\n";
    std::snprintf(buffer, sizeof buffer,
                  "      <src left=\"0\" top=\"0\" width=\"%d\" height=\"26\"/>\r\n"
                  "      <dst left=\"18\" top=\"11\" width=\"%d\" height=\"26\"/>\r\n"
                  "    </title>\r\n    <!-- piece %d -->\r\n  </channel%d>\r\n", 230 + i % 5, 230 + i % 5, i, i);
    text += buffer;
  }
  return text + "</config>\r\n";
}

// Function-local statics build each text once, on the first call, which is outside the timed loop.
// Any `which` other than 0 or 1 gives the 50 MB text.
const std::string& Input(int which) {
  static const std::string skin = SkinFile();
  static const std::string oneMb = LayoutLike(1 << 20);
  static const std::string fiftyMb = LayoutLike(50u << 20);
  return which == 0 ? skin : which == 1 ? oneMb : fiftyMb;
}

void SetLabel(benchmark::State& state, int which) {
  state.SetLabel(which == 0 ? "skin config.xml" : which == 1 ? "1 MB" : "50 MB");
}

// One reader is reused, and every iteration calls LoadBytes again. The counters after the loop
// come from the last load.
void BM_CXmlReader(benchmark::State& state) {
  const std::string& text = Input(static_cast<int>(state.range(0)));
  CXmlReader reader;
  for (auto _ : state) {
    bool ok = reader.LoadBytes(text);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError(reader.ParseReport().c_str());
  }
  int elements = reader.RecordCount() - 1;
  // Memory is estimated from capacities, not sizes. It is records times the record size, plus
  // page-table entries times a pointer and an int, plus the text length.
  double memory = static_cast<double>(reader.RecordCapacity()) * sizeof(CXmlReader::Record) +
                  reader.PageTableCapacity() * (sizeof(void*) + sizeof(int)) + text.size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
  state.counters["elements"] = elements;
  state.counters["bytes_per_element"] = memory / elements;
  state.counters["index_bytes_per_element"] =
      static_cast<double>(reader.RecordCapacity()) * sizeof(CXmlReader::Record) / elements;
  SetLabel(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_CXmlReader)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

#ifdef ZUNPA_HAVE_PUGIXML
// Running total of bytes pugixml asks for. Frees are not subtracted, so it is reset before each
// load to measure one parse's allocations.
size_t g_allocated = 0;
void* CountingAllocate(size_t size) {
  g_allocated += size;
  return std::malloc(size);
}

void PugixmlParse(benchmark::State& state, unsigned options) {
  const std::string& text = Input(static_cast<int>(state.range(0)));
  // The allocator hooks are global, so they are set before any document in this benchmark
  // allocates.
  pugi::set_memory_management_functions(CountingAllocate, std::free);
  size_t elements = 0;
  double memory = 0;
  for (auto _ : state) {
    // Declared inside the loop, so the document's destruction is timed in every iteration too.
    pugi::xml_document doc;
    g_allocated = 0;
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options);
    if (!result) state.SkipWithError(result.description());
    benchmark::DoNotOptimize(doc.first_child());
    memory = static_cast<double>(g_allocated);
    // Elements are counted once, on the first iteration, with timing paused so the tree walk is
    // not measured.
    if (elements == 0) {
      struct Counter : pugi::xml_tree_walker {
        size_t n = 0;
        // Counts element nodes only (not text, comments or the declaration), and returns true to
        // continue the walk.
        bool for_each(pugi::xml_node& node) override {
          if (node.type() == pugi::node_element) ++n;
          return true;
        }
      } counter;
      state.PauseTiming();
      doc.traverse(counter);
      elements = counter.n;
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["bytes_per_element"] = memory / static_cast<double>(elements);
  SetLabel(state, static_cast<int>(state.range(0)));
}

void BM_Pugixml_Default(benchmark::State& state) { PugixmlParse(state, pugi::parse_default); }
void BM_Pugixml_Minimal(benchmark::State& state) { PugixmlParse(state, pugi::parse_minimal); }
BENCHMARK(BM_Pugixml_Default)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pugixml_Minimal)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
