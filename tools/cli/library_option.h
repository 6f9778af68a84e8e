// The tag library options that every sub-command reads the same way, and the
// library's developer texts on standard error.
#pragma once

#include <string>

#include "cli.h"

#include "taglib/tag_index_fwd.h"

namespace cli {

// "--lib DIR": the folder that holds the channel folders GT and GP (the
// program's bin folder), or one channel's folder itself (holding tag.bin);
// default: the libraries installed beside the tool. "--channel chat|gift"
// (default chat). "--banned FILE" (default: banned.txt beside the channel folders).
struct LibraryChoice {
  std::string root;     // DIR as given, or the default
  std::string folder;   // the channel's folder, ending with a separator (UTF-8)
  std::string banned;   // the banned-phrase list (UTF-8)
  bool gift = false;
};
// False (after printing why) when --channel has another value.
bool TakeLibrary(Args& args, LibraryChoice& choice);

// The libraries installed beside the tool (<program folder>/bin, as the build
// lays them out), else "libraries" (the sources, with the template catalogue).
std::string DefaultLibraryFolder();

// Loads the chosen library and the banned list; a failure is told on standard
// error. 0 or the load error.
int LoadLibrary(const LibraryChoice& choice, taglib::TagIndex& library);

// The library's developer texts are kept from now on until printed: each on
// its own line on standard error.
void CollectLibraryTexts();
void PrintLibraryTexts();
// Drops the kept texts.
void DropLibraryTexts();

// After a picture chat retrieval that found nothing: when every template of
// the sentence's tags and of "public" is too small for the sentence, says so
// ("" otherwise).
std::string NoRoomText(const taglib::TagIndex& library, const std::string& gbkSentence);

}  // namespace cli
