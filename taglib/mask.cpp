// Masking of banned phrases with stars.
#include <cstring>

#include "taglib/gbk_chars.h"
#include "taglib/longest_match.h"
#include "taglib/tag_index.h"
#include "taglib/tag_index_instance.h"

namespace taglib {

template <class Table>
void BasicTagIndex<Table>::MaskBannedPhrases(std::string& sentence) {
  sentence.push_back('\0');
  MaskBannedPhrases(sentence.data());
  sentence.resize(std::strlen(sentence.c_str()));
}

template <class Table>
void BasicTagIndex<Table>::MaskBannedPhrases(char* sentence) {
  if (!*sentence || bannedTable_.Count() == 0) return;
  const size_t size = std::strlen(sentence);

  // The Chinese characters of the sentence and where each byte came from.
  work_.clear();
  workPositions_.clear();
  for (size_t pos = 0; pos < size;) {
    size_t length = CharLengthAt(sentence, size, pos);
    if (length == 2 && IsChineseChar(static_cast<unsigned char>(sentence[pos]),
                                     static_cast<unsigned char>(sentence[pos + 1]))) {
      work_.append(sentence + pos, 2);
      workPositions_.push_back(static_cast<uint32_t>(pos));
      workPositions_.push_back(static_cast<uint32_t>(pos + 1));
    }
    pos += length;
  }

  // Forward longest match against the banned table; every byte of a match becomes a star.
  bool masked = false;
  const char* w = work_.data();
  auto mask = [&](size_t pos, size_t length) {
    if (bannedTable_.Find({w + pos, length}) < 0) return false;
    for (size_t k = pos; k < pos + length; ++k) sentence[workPositions_[k]] = '*';
    masked = true;
    return true;
  };
  if constexpr (Table::kBoundedPieces) {
    CharBoundaries(w, work_.size(), charBounds_);
    ForwardLongestMatch(charBounds_, maxBannedLength_, mask);
  } else {  // every piece (the file format's table)
    for (size_t pos = 0; pos < work_.size();) {
      CharBoundaries(w + pos, work_.size() - pos, charBounds_);
      bool matched = false;
      for (size_t k = charBounds_.size() - 1; k > 0; --k) {
        const size_t length = charBounds_[k];
        if (length <= maxBannedLength_ && mask(pos, length)) {
          pos += length;
          matched = true;
          break;
        }
      }
      if (!matched) pos += CharLengthAt(w, work_.size(), pos);
    }
  }
  if (!masked) return;

  // Each masked character left two stars: "**" becomes "*", left to right,
  // the search resuming one byte after each inserted star.
  work_.assign(sentence, size);
  for (size_t pos = 0; (pos = work_.find("**", pos)) != std::string::npos; ++pos) work_.replace(pos, 2, "*");
  std::memcpy(sentence, work_.c_str(), work_.size() + 1);
}

template class BasicTagIndex<ZUNPA_TAGLIB_TABLE>;

}  // namespace taglib
