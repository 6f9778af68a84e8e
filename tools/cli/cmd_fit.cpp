// How well the tag libraries fit everyday sentences: a table of sentences with
// the templates whose picture fits each (libraries/fit.tsv), and the share of
// fitting picks. A retrieval picks at random among its pool (the equally best
// candidates, at most the first 66); a sentence scores the fraction of its pool
// that fits, so the figure is what users meet on average, not one draw. The
// figures are also given per topic, where the sentences fit least first, so
// that a mender sees where the library has holes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "library_option.h"
#include "common/read_file.h"
#include "taglib/library_source.h"
#include "taglib/tag_index.h"
#include "taglib/text_rules.h"

namespace cli {
namespace {

struct FitRow {
  int line = 0;
  std::string channel, set, sentence, topic;  // UTF-8
  std::set<uint32_t> fits;             // template ids
};

struct Pool {
  std::vector<uint32_t> ids;  // empty when the retrieval failed
  double share = 0;           // fraction of the pool that fits
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// A topic heading of the table: "# chat: food and drink" (channel, topic).
bool TopicHeading(const std::string& line, std::string& channel, std::string& topic) {
  for (const char* name : {"chat", "gift"}) {
    const std::string prefix = std::string("# ") + name + ": ";
    if (line.compare(0, prefix.size(), prefix) == 0) {
      channel = name;
      topic = line.substr(prefix.size());
      return true;
    }
  }
  return false;
}

// Theme of each template id, and id of each (channel, theme).
struct Themes {
  std::map<uint32_t, std::string> ofId;
  std::map<std::pair<std::string, std::string>, uint32_t> idOf;
};

Themes IndexThemes(const taglib::Catalogue& catalogue) {
  Themes themes;
  for (const auto& [id, entry] : catalogue) {
    themes.ofId[id] = entry.theme;
    themes.idOf[{entry.channel, entry.theme}] = id;
  }
  return themes;
}

bool ParseFitTable(const std::string& text, const Themes& themes, std::vector<FitRow>& rows,
                   std::vector<std::string>& errors) {
  std::istringstream in(text);
  std::set<std::pair<std::string, std::string>> seen;
  std::map<std::string, std::string> headingTopic;  // channel -> topic of the last heading
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::string channel, topic; TopicHeading(line, channel, topic)) headingTopic[channel] = topic;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = SplitTabs(line);
    const std::string where = "line " + std::to_string(number) + ": ";
    if ((f.size() != 4 && f.size() != 5) || (f[0] != "chat" && f[0] != "gift") || f[2].empty()) {
      errors.push_back(where + "expected channel, set, sentence, fits and an optional topic");
      continue;
    }
    if (!seen.insert({f[0], f[2]}).second) errors.push_back(where + "sentence listed twice");
    // The topic column, else the channel's last topic heading.
    std::string topic = f.size() == 5 && !f[4].empty() ? f[4] : headingTopic[f[0]];
    FitRow row{number, f[0], f[1], f[2], topic.empty() ? "(no topic)" : topic, {}};
    std::istringstream names(f[3]);
    for (std::string theme; names >> theme;) {
      auto it = themes.idOf.find({row.channel, theme});
      if (it == themes.idOf.end())
        errors.push_back(where + "no " + row.channel + " template '" + theme + "'");
      else
        row.fits.insert(it->second);
    }
    rows.push_back(std::move(row));
  }
  return errors.empty();
}

// A library loaded afresh for every sentence, so no sentence walks on from
// the candidates of the one before.
class FreshLibrary {
 public:
  bool Read(const std::string& dir) {
    return ReadWholeFile(ToGbk(dir + "/tag.bin"), tagBytes_) && ReadWholeFile(ToGbk(dir + "/tem.bin"), templateBytes_);
  }
  Pool Ask(const FitRow& row) {
    Pool pool;
    taglib::TagIndex library;
    if (library.LoadBytes(tagBytes_.data(), tagBytes_.size(), templateBytes_.data(), templateBytes_.size()))
      return pool;
    std::string sentence = ToGbk(row.sentence);
    if (library.Retrieval(sentence, row.channel == "chat" ? taglib::kChannelChat : taglib::kChannelGift) < 0)
      return pool;
    const int top = library.TopCount(), count = library.CandidateCount();
    const int size = top > 0 && top <= taglib::kRandomPool ? top : std::min(count, taglib::kRandomPool);
    int fitting = 0;
    for (int i = 0; i < size; ++i) {
      pool.ids.push_back(library.CandidateAt(i).templateId);
      fitting += row.fits.count(pool.ids.back()) ? 1 : 0;
    }
    pool.share = size ? double(fitting) / size : 0;
    return pool;
  }

 private:
  std::string tagBytes_, templateBytes_;
};

std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", share * 100);
  return text;
}

std::string ThemeList(const std::vector<uint32_t>& ids, const Themes& themes) {
  std::map<std::string, int> counts;
  for (uint32_t id : ids) counts[themes.ofId.count(id) ? themes.ofId.at(id) : std::to_string(id)]++;
  std::string text;
  for (const auto& [theme, n] : counts) text += (text.empty() ? "" : " ") + theme + (n > 1 ? "x" + std::to_string(n) : "");
  return text.empty() ? "(no template)" : text;
}

std::string TableFolder(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

int FitCommand(const Args& arguments) {
  Args args = arguments;
  // Both channels of --lib (as every sub-command reads it), unless named one by one.
  std::string root = TakeOption(args, "--lib").value_or(DefaultLibraryFolder());
  if (!root.empty() && root.back() != '/' && root.back() != '\\') root += '/';
  const std::string chatDir = TakeOption(args, "--chat").value_or(root + "GT");
  const std::string giftDir = TakeOption(args, "--gift").value_or(root + "GP");
  auto cataloguePath = TakeOption(args, "--catalogue");
  const double goal = std::atof(TakeOption(args, "--goal").value_or("0").c_str()) / 100;
  const bool misses = TakeFlag(args, "--misses");
  if (args.size() != 1) return Usage("fit");
  const std::string tablePath = args[0];

  std::string tableText, catalogueText;
  if (!ReadWholeFile(ToGbk(tablePath), tableText) ||
      !ReadWholeFile(ToGbk(cataloguePath.value_or(TableFolder(tablePath) + "catalogue.tsv")), catalogueText)) {
    std::fprintf(stderr, "zunpa-cli fit: cannot read the table or the catalogue\n");
    return 2;
  }
  taglib::Catalogue catalogue;
  std::vector<FitRow> rows;
  std::vector<std::string> errors;
  taglib::ParseCatalogue(catalogueText, catalogue, errors);
  const Themes themes = IndexThemes(catalogue);
  if (errors.empty()) ParseFitTable(tableText, themes, rows, errors);
  for (const std::string& error : errors) std::fprintf(stderr, "zunpa-cli fit: %s\n", error.c_str());
  if (!errors.empty()) return 2;

  taglib::SetDeveloperTextStream(nullptr);
  std::map<std::string, FreshLibrary> libraries;
  if (!libraries["chat"].Read(chatDir) || !libraries["gift"].Read(giftDir)) {
    std::fprintf(stderr, "zunpa-cli fit: cannot read the libraries\n");
    return 2;
  }

  struct Sum {
    double share = 0;
    int sentences = 0;
    int misses = 0;  // sentences below 100 %
  };
  std::map<std::string, Sum> byChannel;                            // channel
  std::map<std::pair<std::string, std::string>, Sum> byChannelSet;  // channel, set
  std::map<std::pair<std::string, std::string>, std::map<std::string, Sum>> byTopic;  // channel, set -> topic
  for (const FitRow& row : rows) {
    Pool pool = libraries[row.channel].Ask(row);
    for (Sum* sum : {&byChannel[row.channel], &byChannelSet[{row.channel, row.set}],
                     &byTopic[{row.channel, row.set}][row.topic]}) {
      sum->share += pool.share;
      sum->sentences++;
      sum->misses += pool.share < 1 ? 1 : 0;
    }
    if (misses && pool.share < 1)
      PrintLine("miss " + row.channel + " line " + std::to_string(row.line) + " " + Percent(pool.share) + "% " +
                row.sentence + " -> " + ThemeList(pool.ids, themes));
  }

  // Topics with misses, the most sentences' worth lost first.
  for (const auto& [key, topics] : byTopic) {
    std::vector<std::pair<std::string, Sum>> missed;
    for (const auto& [topic, sum] : topics)
      if (sum.misses) missed.push_back({topic, sum});
    std::stable_sort(missed.begin(), missed.end(), [](const auto& a, const auto& b) {
      return a.second.sentences - a.second.share > b.second.sentences - b.second.share;
    });
    for (const auto& [topic, sum] : missed)
      PrintLine("topic " + key.first + " " + key.second + " " + topic + ": " + Percent(sum.share / sum.sentences) +
                "% of " + std::to_string(sum.sentences) + " sentences, " + std::to_string(sum.misses) + " missed");
  }

  bool reached = true;
  for (const auto& [key, sum] : byChannelSet)
    PrintLine(key.first + " " + key.second + ": " + Percent(sum.share / sum.sentences) + "% of " +
              std::to_string(sum.sentences) + " sentences");
  for (const auto& [channel, sum] : byChannel) {
    const double share = sum.share / sum.sentences;
    PrintLine(channel + ": " + Percent(share) + "% of " + std::to_string(sum.sentences) + " sentences");
    reached = reached && share >= goal;
  }
  return reached ? 0 : 1;
}

Registrar r({"fit", "[--lib DIR] [--chat DIR] [--gift DIR] [--catalogue FILE] [--goal PERCENT] [--misses] TABLE", FitCommand});

}  // namespace
}  // namespace cli
