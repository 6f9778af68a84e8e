// Load of arbitrary tag and template file pairs; a library that loads is then
// asked, masked and dumped. Input: u16 length of the tag file, the tag file, the template file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "taglib/library_source.h"
#include "taglib/tag_index.h"
#include "taglib/text_rules.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  taglib::SetDeveloperTextStream(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t tagSize = (data[0] | (data[1] << 8)) % (size - 1);
  // Copies of exact size so that reading past either file is caught.
  std::vector<char> tags(data + 2, data + 2 + tagSize);
  std::vector<char> templates(data + 2 + tagSize, data + size);
  taglib::TagIndex library;
  if (library.LoadBytes(tags.data(), tags.size(), templates.data(), templates.size()) != 0) return 0;
  for (const char* text : {"ab", "public", "\xC4\xE3\xBA\xC3 ab", "zzzzzzzzzzzzzzzzzzzzzzzzzzzz"}) {
    for (int channel = 0; channel < 2; ++channel) {
      std::string sentence = text;
      library.Retrieval(sentence, channel);
      library.Retrieval(sentence, channel);
      if (std::strlen(library.Keywords()) >= taglib::kKeywordsSize) __builtin_trap();
      library.MaskBannedPhrases(sentence);
    }
  }
  std::string source;
  std::vector<std::string> errors;
  taglib::DumpLibrary(library, source, errors);
  library.Free();
  return 0;
}
