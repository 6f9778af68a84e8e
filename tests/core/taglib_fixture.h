// Small tag libraries for tests, compiled from readable source text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "taglib/library_source.h"
#include "taglib/tag_index.h"

namespace taglib_test {

// U8 reinterprets the char8_t bytes as char without converting them. Gbk converts them with
// Utf8ToGbk, because libraries hold GBK text.
inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
inline std::string Gbk(const char8_t* text) { return zunpa::Utf8ToGbk(U8(text)); }

// Compiles UTF-8 source (templates must give capacity=) into library files.
inline taglib::LibraryFiles Compile(const std::string& source) {
  taglib::LibrarySource parsed;
  taglib::LibraryFiles files;
  std::vector<std::string> errors;
  // Compiles without a catalogue, so every template must carry capacity=. A failure is recorded
  // through EXPECT_TRUE, and the files are returned as they stand.
  bool ok = taglib::ParseLibrarySource(source, parsed, errors) &&
            taglib::CompileLibrary(parsed, nullptr, "", files, errors);
  EXPECT_TRUE(ok) << (errors.empty() ? "" : errors[0]);
  return files;
}

// Returns the code from LoadBytes, which the tests expect to be 0 on success.
inline int LoadSource(taglib::TagIndex& library, const std::string& source) {
  taglib::LibraryFiles files = Compile(source);
  return library.LoadBytes(files.tagFile.data(), files.tagFile.size(), files.templateFile.data(),
                           files.templateFile.size());
}

// A template, so any library type with the same LoadBytes signature can be loaded.
template <class Library>
int LoadFiles(Library& library, const taglib::LibraryFiles& files) {
  return library.LoadBytes(files.tagFile.data(), files.tagFile.size(), files.templateFile.data(),
                           files.templateFile.size());
}

// A file of the repository's libraries/ folder.
inline std::string ReadLibraryFile(const std::string& name) {
  // The path goes two levels up from the test data folder. A file that cannot be opened reads as
  // an empty string.
  std::ifstream file(std::string(ZUNPA_TEST_DATA) + "/../../libraries/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A shipped library ("chat" or "gift") compiled from its source.
inline taglib::LibraryFiles CompileShipped(const std::string& channel) {
  taglib::Catalogue catalogue;
  taglib::LibrarySource source;
  taglib::LibraryFiles files;
  std::vector<std::string> errors;
  // Errors collect across all three steps, so errors[0] may come from an earlier step than the one
  // that failed.
  EXPECT_TRUE(taglib::ParseCatalogue(ReadLibraryFile("catalogue.tsv"), catalogue, errors));
  EXPECT_TRUE(taglib::ParseLibrarySource(ReadLibraryFile(channel + ".lib"), source, errors));
  EXPECT_TRUE(taglib::CompileLibrary(source, &catalogue, channel, files, errors)) << (errors.empty() ? "" : errors[0]);
  return files;
}

}  // namespace taglib_test
