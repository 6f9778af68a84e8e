// Tag libraries: retrieval, masking, the hash of the tag table, dumping a library.
#include <cstdlib>
#include <string>

#include "cli.h"
#include "library_option.h"
#include "taglib/library_source.h"
#include "taglib/tag_index.h"
#include "taglib/text_rules.h"
#include "taglib/file_hash.h"

namespace cli {
namespace {

// Runs the retrieval --repeat times (default 1) on the same sentence and prints one result line
// per pass. The arguments are copied because the Take* helpers remove the options they read,
// leaving only SENTENCE.
int RetrieveCommand(const Args& arguments) {
  Args args = arguments;
  LibraryChoice choice;
  if (!TakeLibrary(args, choice)) return Usage("retrieve");
  // atoi yields 0 for text that is not a number, so the repeat < 1 check rejects it as well as
  // zero or negative counts.
  int repeat = std::atoi(TakeOption(args, "--repeat").value_or("1").c_str());
  if (repeat < 1 || args.size() != 1) return Usage("retrieve");
  taglib::TagIndex library;
  if (LoadLibrary(choice, library)) return 2;
  const int channelCode = choice.gift ? taglib::kChannelGift : taglib::kChannelChat;
  for (int i = 0; i < repeat; ++i) {
    // The sentence is converted again on each pass because MaskBannedPhrases below rewrites it in
    // place, so each repetition starts from the original text.
    std::string sentence = ToGbk(args[0]);
    // Collection starts before Retrieval so this pass's developer texts are held back. They are
    // printed only when no no-room explanation replaces them.
    CollectLibraryTexts();
    int id = library.Retrieval(sentence, channelCode);
    // NoRoomText is asked only when Retrieval gave a negative id. A found id leaves the string
    // empty, so the kept texts are printed.
    std::string noRoom = id < 0 ? NoRoomText(library, sentence) : "";
    if (noRoom.empty()) {
      PrintLibraryTexts();
    } else {
      DropLibraryTexts();  // the fallback's note would only mislead
      std::fprintf(stderr, "zunpa-cli retrieve: %s\n", noRoom.c_str());
    }
    // Keywords are read only when an id was found, and before masking changes the sentence;
    // otherwise the printed field is empty.
    std::string keywords = id >= 0 ? library.Keywords() : "";
    library.MaskBannedPhrases(sentence);
    PrintLine("id=" + std::to_string(id) + " kind=" + std::to_string(library.Kind()) +
              " keywords=" + FromGbk(keywords) + " sentence=" + FromGbk(sentence));
  }
  return 0;
}

// Loads the library together with its banned list and prints the sentence with the banned phrases
// masked. The sentence goes to GBK for the library and back for printing.
int MaskCommand(const Args& arguments) {
  Args args = arguments;
  LibraryChoice choice;
  if (!TakeLibrary(args, choice) || args.size() != 1) return Usage("mask");
  taglib::TagIndex library;
  if (LoadLibrary(choice, library)) return 2;
  std::string sentence = ToGbk(args[0]);
  library.MaskBannedPhrases(sentence);
  PrintLine(FromGbk(sentence));
  return 0;
}

// Needs no library: it hashes the GBK bytes of TEXT and prints the number.
int HashCommand(const Args& args) {
  if (args.size() != 1) return Usage("hash");
  PrintLine(std::to_string(taglib::FileWordHash(ToGbk(args[0]))));
  return 0;
}

int TaglibCommand(const Args& arguments) {
  Args args = arguments;
  LibraryChoice choice;
  // Only the single word "dump" is accepted after the library options.
  if (!TakeLibrary(args, choice) || args.size() != 1 || args[0] != "dump") return Usage("taglib");
  taglib::TagIndex library;
  if (LoadLibrary(choice, library)) return 2;
  std::string text;
  std::vector<std::string> errors;
  bool ok = taglib::DumpLibrary(library, text, errors);
  // The text is written even when DumpLibrary fails, followed by each error on standard error. The
  // exit code is 1 on failure.
  std::fwrite(text.data(), 1, text.size(), stdout);
  for (const std::string& error : errors) std::fprintf(stderr, "zunpa-cli taglib dump: %s\n", error.c_str());
  return ok ? 0 : 1;
}

// Each entry pairs a sub-command name with its usage text and its handler.
Registrar r1({"retrieve", "[--lib DIR] [--channel chat|gift] [--banned FILE] [--repeat N] SENTENCE", RetrieveCommand});
Registrar r2({"mask", "[--lib DIR] [--channel chat|gift] [--banned FILE] SENTENCE", MaskCommand});
Registrar r3({"hash", "TEXT", HashCommand});
Registrar r4({"taglib", "dump [--lib DIR] [--channel chat|gift]", TaglibCommand});

}  // namespace
}  // namespace cli
