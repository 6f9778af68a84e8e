// A large generated tag library (random two- to four-character tags over
// templates of eight tags each), and sentences over it, for benchmarks and the
// side-by-side tests of the look-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "taglib/library_source.h"

namespace taglib {

struct GeneratedLibrary {
  LibraryFiles files;
  std::vector<std::string> tags;  // GBK texts in tag order; tag 0 is "public"
  std::string filler;             // 64 characters that hold no tag

  // A sentence of `chars` characters: tags spread through filler, or filler only.
  std::string Sentence(int chars, bool withTags, int variant) const;
};

GeneratedLibrary GenerateLibrary(int tagCount, int templateCount, uint32_t seed);

}  // namespace taglib
