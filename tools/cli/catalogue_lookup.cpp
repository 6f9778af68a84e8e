/*
 * Maps a sentence to a template id from a tab-separated catalogue alone. Load fills the entry
 * list, and each Retrieval then scores themes against the sentence or, when no theme scores, picks
 * a same-channel template that can hold the sentence's length. Retrieval stores in kind_ and
 * keywords_ what ResultKind and Keywords report. Entries keep file order, which decides ties.
 */
#include "catalogue_lookup.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli.h"

namespace cli {

// A line needs four tab-separated fields (id, channel, capacity, theme), or it is skipped. Any
// channel other than "gift" becomes 0. Entries add to those of earlier calls, so the result is
// true whenever any entry exists.
bool CatalogueLookup::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string id, channel, capacity, theme;
    if (!std::getline(fields, id, '\t') || !std::getline(fields, channel, '\t') ||
        !std::getline(fields, capacity, '\t') || !std::getline(fields, theme, '\t'))
      continue;
    entries_.push_back({std::atoi(id.c_str()), channel == "gift" ? 1 : 0, std::atoi(capacity.c_str()), ToGbk(theme)});
  }
  return !entries_.empty();
}

int CatalogueLookup::Retrieval(std::string& sentence, int channel) {
  for (char& c : sentence)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The theme with the most of its characters in the sentence (a whole theme counts double).
  const Entry* best = nullptr;
  size_t bestScore = 0;
  for (const Entry& e : entries_) {
    if (e.channel != channel) continue;
    // Score is in bytes: a theme of two GBK characters found whole gives 4, plus 2 for each of its
    // characters found anywhere, so 8; one character alone gives 2. Single-byte characters add
    // nothing, and the strict > below keeps the first of equal scores.
    size_t score = sentence.find(e.theme) != std::string::npos ? e.theme.size() : 0;
    for (size_t i = 0; i < e.theme.size();) {
      size_t step = static_cast<unsigned char>(e.theme[i]) >= 0x81 && i + 1 < e.theme.size() ? 2 : 1;
      if (step == 2 && sentence.find(e.theme.substr(i, 2)) != std::string::npos) score += 2;
      i += step;
    }
    if (score > bestScore) best = &e, bestScore = score;
  }
  if (best) {
    kind_ = 0;
    keywords_ = best->theme + ";";
    return best->id;
  }
  // No theme in the sentence: one of the templates that take its length, chosen by the sentence.
  size_t length = 0;
  // Counts characters as UTF-8 lead bytes, so two GBK characters give a length of 2, not 4.
  for (unsigned char c : FromGbk(sentence)) length += (c & 0xC0) != 0x80;
  std::vector<const Entry*> fitting;
  for (const Entry& e : entries_)
    if (e.channel == channel && (channel == 1 || static_cast<size_t>(e.capacity) >= length)) fitting.push_back(&e);
  // When nothing fits, kind_ and keywords_ keep the values of the previous call.
  if (fitting.empty()) return -9;
  size_t hash = 0;
  // The same sentence always hashes to the same template among the same fitting entries.
  for (unsigned char c : sentence) hash = hash * 131 + c;
  kind_ = 1;
  keywords_.clear();
  return fitting[hash % fitting.size()]->id;
}

}  // namespace cli
