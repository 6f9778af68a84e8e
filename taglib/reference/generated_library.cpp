/*
 * Builds a benchmark library that is reproducible from its seed. Tag 0 is "public", followed by
 * distinct random GBK tag texts. Each template gets eight distinct tags, and the source is
 * compiled into files, aborting on failure. The tag texts and a filler string are kept for
 * Sentence to build test sentences from.
 */
#include "taglib/reference/generated_library.h"

#include <cstdlib>
#include <random>
#include <set>

namespace taglib {
namespace {

constexpr int kTagsPerTemplate = 8;

// A Chinese character of the tags (lead 0xB0-0xC7) or of filler text (lead 0xD8-0xF7).
std::string Hanzi(std::mt19937& random, bool filler) {
  std::string c(2, '\0');
  // Tag and filler lead bytes come from disjoint ranges, so no filler character is a tag
  // character.
  c[0] = static_cast<char>((filler ? 0xD8 : 0xB0) + random() % (filler ? 32 : 24));
  c[1] = static_cast<char>(0xA1 + random() % 94);
  return c;
}

}  // namespace

GeneratedLibrary GenerateLibrary(int tagCount, int templateCount, uint32_t seed) {
  std::mt19937 random(seed);
  std::set<std::string> seen;
  LibrarySource source;
  source.version = "bench-1";
  source.tags.push_back({"public", 0.1f, 0});
  while (static_cast<int>(source.tags.size()) < tagCount) {
    std::string text;
    for (int k = 0, n = 2 + random() % 3; k < n; ++k) text += Hanzi(random, false);
    // Weights run from 0.5 to 2.4 in steps of 0.1; a text already drawn is discarded and drawn
    // again.
    if (seen.insert(text).second) source.tags.push_back({text, 0.5f + (random() % 20) / 10.0f, 0});
  }
  for (int i = 0; i < templateCount; ++i) {
    SourceTemplate item;
    item.id = 100000 + i;
    item.capacity = 10 + random() % 50;
    std::set<int> picked;
    if (i % 10 == 0) picked.insert(0);  // public
    while (static_cast<int>(picked.size()) < kTagsPerTemplate) picked.insert(1 + random() % (tagCount - 1));
    for (int t : picked) item.tags.push_back(source.tags[t].text);
    source.templates.push_back(std::move(item));
  }
  GeneratedLibrary library;
  std::vector<std::string> errors;
  if (!CompileLibrary(source, nullptr, "", library.files, errors)) std::abort();
  for (const SourceTag& tag : source.tags) library.tags.push_back(tag.text);
  for (int k = 0; k < 64; ++k) library.filler += Hanzi(random, true);
  return library;
}

std::string GeneratedLibrary::Sentence(int chars, bool withTags, int variant) const {
  std::string text;
  size_t fill = static_cast<size_t>(variant) * 6 % 32;
  size_t tag = 1 + static_cast<size_t>(variant) * 7919;
  while (static_cast<int>(text.size()) < chars * 2) {
    if (withTags && text.size() % 10 == 0) {
      const std::string& t = tags[tag++ % tags.size()];
      // A tag is tried whenever the length is a multiple of five characters and is taken only if
      // it fits. Every piece is made of two-byte characters, so the result is exactly chars * 2
      // bytes.
      if (static_cast<int>((text.size() + t.size()) / 2) <= chars) {
        text += t;
        continue;
      }
    }
    // fill stays even, so each piece is a whole filler character, always one of its first 31.
    text += filler.substr(fill % 62, 2);
    fill += 2;
  }
  return text;
}

}  // namespace taglib
