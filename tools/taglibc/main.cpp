// taglibc: the tag library compiler.
//   taglibc build [--catalogue FILE] [--channel chat|gift] SOURCE OUTDIR
//       checks SOURCE and writes OUTDIR/tag.bin and OUTDIR/tem.bin
//   taglibc dump DIR      prints the library in DIR as source text
//   taglibc banned LIST OUTFILE   checks a UTF-8 banned-phrase list and writes it as GBK
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "taglib/banned_phrases.h"
#include "taglib/library_source.h"
#include "taglib/tag_index.h"

namespace {

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  text = buffer.str();
  return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

int Report(const std::string& what, const std::vector<std::string>& errors) {
  for (const std::string& error : errors) std::fprintf(stderr, "%s: %s\n", what.c_str(), error.c_str());
  return 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: taglibc build [--catalogue FILE] [--channel chat|gift] SOURCE OUTDIR\n"
               "       taglibc dump DIR\n"
               "       taglibc banned LIST OUTFILE\n");
  return 2;
}

int Build(std::vector<std::string> args) {
  std::string cataloguePath, channel;
  for (size_t i = 0; i + 1 < args.size();) {
    if (args[i] == "--catalogue" || args[i] == "--channel") {
      (args[i] == "--catalogue" ? cataloguePath : channel) = args[i + 1];
      args.erase(args.begin() + i, args.begin() + i + 2);
    } else {
      ++i;
    }
  }
  if (args.size() != 2) return Usage();
  std::vector<std::string> errors;
  taglib::Catalogue catalogue;
  if (!cataloguePath.empty()) {
    std::string text;
    if (!ReadText(cataloguePath, text)) return Report(cataloguePath, {"cannot be read"});
    if (!taglib::ParseCatalogue(text, catalogue, errors)) return Report(cataloguePath, errors);
  }
  std::string text;
  if (!ReadText(args[0], text)) return Report(args[0], {"cannot be read"});
  taglib::LibrarySource source;
  taglib::LibraryFiles files;
  if (!taglib::ParseLibrarySource(text, source, errors) ||
      !taglib::CompileLibrary(source, cataloguePath.empty() ? nullptr : &catalogue, channel, files, errors))
    return Report(args[0], errors);
  if (!WriteBytes(args[1] + "/tag.bin", files.tagFile) || !WriteBytes(args[1] + "/tem.bin", files.templateFile))
    return Report(args[1], {"cannot write tag.bin and tem.bin"});
  return 0;
}

int Dump(const std::string& dir) {
  taglib::TagIndex library;
  if (int code = library.Load(zunpa::Utf8ToGbk(dir + "/tag.bin"), zunpa::Utf8ToGbk(dir + "/tem.bin")))
    return Report(dir, {"load error " + std::to_string(code)});
  std::string text;
  std::vector<std::string> errors;
  bool ok = taglib::DumpLibrary(library, text, errors);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return ok ? 0 : Report(dir, errors);
}

int Banned(const std::string& listPath, const std::string& outPath) {
  std::string text;
  if (!ReadText(listPath, text)) return Report(listPath, {"cannot be read"});
  std::string gbk = zunpa::Utf8ToGbk(text);
  std::vector<std::string> rejected;
  std::vector<std::string> phrases = taglib::ParseBannedPhraseList(gbk, &rejected);
  if (gbk.empty() || phrases.empty() || !rejected.empty()) {
    for (std::string& line : rejected) line = "not two to seven Chinese characters: " + zunpa::GbkToUtf8(line);
    if (phrases.empty()) rejected.push_back("no phrases");
    return Report(listPath, rejected);
  }
  return WriteBytes(outPath, gbk) ? 0 : Report(outPath, {"cannot be written"});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  std::string command = args[0];
  args.erase(args.begin());
  if (command == "build") return Build(args);
  if (command == "dump" && args.size() == 1) return Dump(args[0]);
  if (command == "banned" && args.size() == 2) return Banned(args[0], args[1]);
  return Usage();
}
