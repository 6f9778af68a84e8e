// Tag libraries: retrieval, masking, the hash of the tag table, dumping a library.
#include <cstdlib>
#include <string>

#include "cli.h"
#include "taglib/banned_phrases.h"
#include "taglib/library_source.h"
#include "taglib/tag_index.h"
#include "taglib/text_rules.h"
#include "taglib/word_hash_table.h"

namespace cli {
namespace {

// Loads DIR/tag.bin and DIR/tem.bin; the banned list from --banned FILE, else
// DIR/../banned.txt when present. Developer texts go to stderr. 0 or the load error.
int LoadLibrary(Args& args, const std::string& dir, taglib::TagIndex& library) {
  taglib::SetDeveloperTextStream(stderr);
  std::string banned = ToGbk(TakeOption(args, "--banned").value_or(dir + "/../banned.txt"));
  taglib::LoadBannedPhraseFile(banned);
  int code = library.Load(ToGbk(dir + "/tag.bin"), ToGbk(dir + "/tem.bin"));
  if (code) std::printf("load error %d\n", code);
  return code;
}

int RetrieveCommand(const Args& arguments) {
  Args args = arguments;
  auto dir = TakeOption(args, "--lib");
  auto channel = TakeOption(args, "--channel");
  int repeat = std::atoi(TakeOption(args, "--repeat").value_or("1").c_str());
  if (!dir || !channel || (*channel != "chat" && *channel != "gift") || repeat < 1 || args.size() != 1)
    return Usage("retrieve");
  taglib::TagIndex library;
  if (LoadLibrary(args, *dir, library)) return 2;
  const int channelCode = *channel == "chat" ? taglib::kChannelChat : taglib::kChannelGift;
  for (int i = 0; i < repeat; ++i) {
    std::string sentence = ToGbk(args[0]);
    int id = library.Retrieval(sentence, channelCode);
    std::string keywords = id >= 0 ? library.Keywords() : "";
    library.MaskBannedPhrases(sentence);
    PrintLine("id=" + std::to_string(id) + " kind=" + std::to_string(library.Kind()) +
              " keywords=" + FromGbk(keywords) + " sentence=" + FromGbk(sentence));
  }
  return 0;
}

int MaskCommand(const Args& arguments) {
  Args args = arguments;
  auto dir = TakeOption(args, "--lib");
  if (!dir || args.size() != 1) return Usage("mask");
  taglib::TagIndex library;
  if (LoadLibrary(args, *dir, library)) return 2;
  std::string sentence = ToGbk(args[0]);
  library.MaskBannedPhrases(sentence);
  PrintLine(FromGbk(sentence));
  return 0;
}

int HashCommand(const Args& args) {
  if (args.size() != 1) return Usage("hash");
  PrintLine(std::to_string(taglib::WordHashTable::Hash(ToGbk(args[0]))));
  return 0;
}

int TaglibCommand(const Args& arguments) {
  Args args = arguments;
  if (args.size() != 2 || args[0] != "dump") return Usage("taglib");
  taglib::TagIndex library;
  if (LoadLibrary(args, args[1], library)) return 2;
  std::string text;
  std::vector<std::string> errors;
  bool ok = taglib::DumpLibrary(library, text, errors);
  std::fwrite(text.data(), 1, text.size(), stdout);
  for (const std::string& error : errors) std::fprintf(stderr, "zunpa-cli taglib dump: %s\n", error.c_str());
  return ok ? 0 : 1;
}

Registrar r1({"retrieve", "--lib DIR --channel chat|gift [--repeat N] [--banned FILE] SENTENCE", RetrieveCommand});
Registrar r2({"mask", "--lib DIR [--banned FILE] SENTENCE", MaskCommand});
Registrar r3({"hash", "TEXT", HashCommand});
Registrar r4({"taglib", "dump DIR", TaglibCommand});

}  // namespace
}  // namespace cli
