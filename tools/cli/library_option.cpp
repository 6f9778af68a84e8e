/*
 * Turns the shared --lib, --channel and --banned options into a channel folder and a banned-list
 * path, loads a tag library from them, and holds the library's developer texts for standard error.
 * CollectLibraryTexts makes KeepText the library's sink, so texts gather in one static list until
 * PrintLibraryTexts writes and empties it or DropLibraryTexts discards it. TakeLibrary fills the
 * choice that LoadLibrary reads. NoRoomText explains a failed chat retrieval from the loaded
 * library's matched words.
 */
#include "library_option.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "taglib/banned_phrases.h"
#include "taglib/tag_index.h"
#include "taglib/text_rules.h"

namespace cli {
namespace {

std::vector<std::string>& KeptTexts() {
  // A function-local static, built on first use and shared by every call.
  static std::vector<std::string> texts;
  return texts;
}

void KeepText(const char* text) { KeptTexts().emplace_back(text); }

// The folder must already end with a separator. Only whether tag.bin opens for reading is checked.
bool HasTagFile(const std::string& folder) { return std::ifstream(folder + "tag.bin").good(); }

}  // namespace

std::string DefaultLibraryFolder() {
  std::string installed = ProgramFolder() + "bin";
  // Falls back to the relative folder "libraries" when <program folder>/bin/GT/tag.bin is absent.
  return HasTagFile(installed + "/GT/") ? installed : "libraries";
}

bool TakeLibrary(Args& args, LibraryChoice& choice) {
  std::string channel = TakeOption(args, "--channel").value_or("chat");
  if (channel != "chat" && channel != "gift") {
    std::fprintf(stderr, "zunpa-cli: --channel is chat or gift, not '%s'\n", channel.c_str());
    return false;
  }
  choice.gift = channel == "gift";
  choice.root = TakeOption(args, "--lib").value_or(DefaultLibraryFolder());
  std::string root = choice.root;
  // For example, "lib" becomes "lib/". An empty root stays empty, so the channel folder becomes
  // the relative "GT/" or "GP/".
  if (!root.empty() && root.back() != '/' && root.back() != '\\') root += '/';
  // A root that holds tag.bin is itself the channel folder; otherwise the channel's subfolder is
  // used. For example, --lib bin --channel gift gives "bin/GP/".
  choice.folder = HasTagFile(root) ? root : root + (choice.gift ? "GP/" : "GT/");
  choice.banned = TakeOption(args, "--banned").value_or(choice.folder + "../banned.txt");
  return true;
}

int LoadLibrary(const LibraryChoice& choice, taglib::TagIndex& library) {
  CollectLibraryTexts();
  taglib::LoadBannedPhraseFile(ToGbk(choice.banned));
  int code = library.Load(ToGbk(choice.folder + "tag.bin"), ToGbk(choice.folder + "tem.bin"));
  PrintLibraryTexts();
  if (code) std::fprintf(stderr, "zunpa-cli: the library in %s does not load (code %d)\n", choice.folder.c_str(), code);
  return code;
}

void CollectLibraryTexts() { taglib::SetDeveloperTextSink(KeepText); }

void PrintLibraryTexts() {
  for (std::string& text : KeptTexts()) {
    // Each text ends in exactly one added newline if it lacks one, and an empty text prints as a
    // blank line.
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fputs(text.c_str(), stderr);
  }
  KeptTexts().clear();
}

void DropLibraryTexts() { KeptTexts().clear(); }

std::string NoRoomText(const taglib::TagIndex& library, const std::string& gbkSentence) {
  // Only a loaded chat library gets an explanation; any other case gives "".
  if (!library.Loaded() || library.ChannelOf() != taglib::kChannelChat) return "";
  const int32_t length = taglib::CountCharacters(gbkSentence);
  int largest = -1;
  auto consider = [&](std::string_view word) {
    int32_t tag = library.TagTable().Find(word);
    // A word that is not in the tag table adds no templates.
    if (tag < 0) return true;
    for (uint32_t index : library.TemplatesOfTag(tag)) largest = std::max<int>(largest, library.Template(index).capacity);
    return true;
  };
  taglib::ForEachWord(library.MatchedWords(), consider);
  consider("public");
  // Example: a 12-character sentence whose largest template capacity is 10 gets the message. A
  // capacity of 12, or no template found at all (-1), gives "".
  if (largest < 0 || largest >= length) return "";
  return "no template can hold a sentence of " + std::to_string(length) + " characters: the templates of its tags" +
         " and of \"public\" hold at most " + std::to_string(largest);
}

}  // namespace cli
