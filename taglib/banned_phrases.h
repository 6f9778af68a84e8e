// The banned phrases: words a picture must not show. Retrieval masks them with
// stars (TagIndex::MaskBannedPhrases). The list is configurable: a GBK text
// file that ships with the program ("bin\\banned.txt" under the program
// folder), one phrase per line; the built-in list stands in when it is missing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taglib {

// Name of the list file, relative to the program folder.
inline constexpr const char* kBannedPhraseFile = "bin\\banned.txt";

// The built-in list (GBK), 54 entries in list order; one phrase appears twice.
const std::vector<std::string>& DefaultBannedPhrases();

// Phrases of a list file's GBK text in line order. Blank lines and lines that
// start with '#' are skipped, blanks around a phrase are trimmed; a line that is
// not two to seven Chinese characters is skipped and reported in `rejected`.
std::vector<std::string> ParseBannedPhraseList(std::string_view gbkText, std::vector<std::string>* rejected = nullptr);

// The list that TagIndex::Load puts into the banned table (initially the built-in one).
const std::vector<std::string>& BannedPhrases();
// Replaces it; an empty list brings back the built-in one.
void SetBannedPhrases(std::vector<std::string> phrases);
// Reads the list file (GBK path) and makes it the current list. False, with the
// built-in list in force, when the file is missing or holds no phrase.
bool LoadBannedPhraseFile(const std::string& gbkPath);

}  // namespace taglib
