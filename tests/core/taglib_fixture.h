// Small tag libraries for tests, compiled from readable source text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "taglib/library_source.h"
#include "taglib/tag_index.h"

namespace taglib_test {

inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
inline std::string Gbk(const char8_t* text) { return zunpa::Utf8ToGbk(U8(text)); }

// Compiles UTF-8 source (templates must give capacity=) into library files.
inline taglib::LibraryFiles Compile(const std::string& source) {
  taglib::LibrarySource parsed;
  taglib::LibraryFiles files;
  std::vector<std::string> errors;
  bool ok = taglib::ParseLibrarySource(source, parsed, errors) &&
            taglib::CompileLibrary(parsed, nullptr, "", files, errors);
  EXPECT_TRUE(ok) << (errors.empty() ? "" : errors[0]);
  return files;
}

inline int LoadSource(taglib::TagIndex& library, const std::string& source) {
  taglib::LibraryFiles files = Compile(source);
  return library.LoadBytes(files.tagFile.data(), files.tagFile.size(), files.templateFile.data(),
                           files.templateFile.size());
}

}  // namespace taglib_test
