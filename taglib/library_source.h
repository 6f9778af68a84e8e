// The readable source of a tag library and its compilation into the two
// binary files ("tag.bin", "tem.bin"), and back (dump).
//
// Source (UTF-8, one statement per line, '#' starts a comment line):
//   version <text>
//   tag <text> <weight>
//   template <id> [capacity=<n>] [reserved=<n>] : <tag> <tag> ...
// Tags are numbered in the order of their lines, templates likewise. A
// template's tags keep the order given; a tag points to the templates that
// list it, in template order. Without capacity= the capacity comes from the
// template catalogue.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "taglib/tag_index_fwd.h"

namespace taglib {

struct SourceTag {
  std::string text;  // GBK
  float weight = 0;
  int line = 0;
};

struct SourceTemplate {
  uint32_t id = 0;
  int32_t capacity = -1;  // -1: from the catalogue
  uint32_t reserved = 0;
  std::vector<std::string> tags;  // GBK
  int line = 0;
};

struct LibrarySource {
  std::string version;  // GBK
  std::vector<SourceTag> tags;
  std::vector<SourceTemplate> templates;
};

// One line of the template catalogue "libraries/catalogue.tsv".
struct CatalogueEntry {
  uint32_t id = 0;
  std::string channel;  // "chat" or "gift"
  int32_t capacity = 0;
  std::string theme;    // UTF-8
  std::string emoji;
  std::string background;
  std::string accent;
};
using Catalogue = std::map<uint32_t, CatalogueEntry>;

struct LibraryFiles {
  std::string tagFile;       // bytes of "tag.bin"
  std::string templateFile;  // bytes of "tem.bin"
};

// Each returns false and appends messages ("line N: ...") to `errors` on a fault.
bool ParseCatalogue(std::string_view utf8, Catalogue& catalogue, std::vector<std::string>& errors);
bool ParseLibrarySource(std::string_view utf8, LibrarySource& source, std::vector<std::string>& errors);
// Checks the library and builds both files. `catalogue` may be null when every
// template gives its capacity; `channel` ("chat", "gift" or "") restricts the
// template ids to that channel of the catalogue.
bool CompileLibrary(const LibrarySource& source, const Catalogue* catalogue, const std::string& channel,
                    LibraryFiles& files, std::vector<std::string>& errors);

// A loaded library as source text (UTF-8, capacities written out). False when
// the library cannot be written as source (untranslatable text, or a tag whose
// template list is not the one the source form implies); `errors` tells why.
bool DumpLibrary(const TagIndex& library, std::string& utf8, std::vector<std::string>& errors);

}  // namespace taglib
