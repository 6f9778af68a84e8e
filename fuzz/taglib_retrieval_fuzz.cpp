// Retrieval and masking of arbitrary sentences against a small library.
// Input: one byte of options (channel, repeats), then the sentence bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "taglib/library_source.h"
#include "taglib/tag_index.h"
#include "taglib/text_rules.h"

namespace {

// Turns a UTF-8 literal into plain char bytes, so the tag names can be written as Chinese text.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// One library, built once by LLVMFuzzerInitialize, serves every input.
taglib::TagIndex& Library() {
  static taglib::TagIndex library;
  return library;
}

// Each line declares a tag with its weight, or a template with its capacity and its tags. The loop
// then adds 350 templates, ids 100 to 449, on the tags "a" and "1", with capacities 1 + id % 30 in
// the range 1 to 30. For example, id 100 gets 11.
std::string SourceText() {
  std::string source = U8(u8R"(version fuzz
tag public 0.1
tag ab 1
tag a 0.5
tag abcd 2
tag 你好 1
tag 你好呀 1.5
tag 好天气 1
tag 天气 1
tag 早 0.4
tag 早上好 1.5
tag 上好 1
tag 1 0.3
template 1 capacity=5 : public a
template 2 capacity=40 : public
template 3 capacity=10 : ab abcd
template 4 capacity=3 : 你好 你好呀
template 5 capacity=20 : 天气
template 6 capacity=12 : 早 早上好 上好 1
)");
  // Enough templates on one tag to fill the candidate array.
  for (int id = 100; id < 450; ++id) source += "template " + std::to_string(id) + " capacity=" + std::to_string(1 + id % 30) + " : a 1\n";
  return source;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  taglib::SetDeveloperTextStream(nullptr);
  taglib::LibrarySource source;
  taglib::LibraryFiles files;
  std::vector<std::string> errors;
  // Any parse, compile or load failure prints the collected errors and traps, so no input is ever
  // tried against a broken fixture.
  if (!taglib::ParseLibrarySource(SourceText(), source, errors) ||
      !taglib::CompileLibrary(source, nullptr, "", files, errors) ||
      Library().LoadBytes(files.tagFile.data(), files.tagFile.size(), files.templateFile.data(),
                          files.templateFile.size()) != 0) {
    for (const std::string& error : errors) std::fprintf(stderr, "fixture: %s\n", error.c_str());
    __builtin_trap();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Bit 0 of the first byte picks the channel, and bits 1–2 give 1 to 4 repeats. For example, 0x07
  // gives channel 1 and 4 repeats.
  int channel = data[0] & 1;
  int repeats = 1 + ((data[0] >> 1) & 3);
  // Exactly sized, zero-terminated at the first zero byte like a C text.
  std::vector<char> text(data + 1, data + size);
  text.push_back('\0');
  size_t length = std::strlen(text.data());
  // Bytes after the first zero are dropped, so the buffer is exactly length + 1 long and any read
  // past the terminator leaves the allocation.
  text.resize(length + 1);
  taglib::TagIndex& library = Library();
  for (int i = 0; i < repeats; ++i) {
    // Each repeat starts from a fresh copy of the same text.
    std::vector<char> sentence = text;
    int id = library.Retrieval(sentence.data(), channel);
    // Retrieval must keep the sentence length unchanged. The keywords must fit in kKeywordsSize
    // whenever a template was found, and masking must never lengthen the sentence.
    if (std::strlen(sentence.data()) != length) __builtin_trap();
    if (id >= 0 && std::strlen(library.Keywords()) >= taglib::kKeywordsSize) __builtin_trap();
    library.MaskBannedPhrases(sentence.data());
    if (std::strlen(sentence.data()) > length) __builtin_trap();
  }
  return 0;
}
