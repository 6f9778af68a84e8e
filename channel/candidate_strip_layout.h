// The strip of candidate pictures under a channel's picture, without the
// window: its element "candidates" of the skin's channel section and where
// its thumbnails lie.
#pragma once

#include <cstdint>
#include <string>

#include "skin/skin_layout.h"
#include "xml/xml_reader.h"

// <candidates left= top= width= height= thumbwidth= thumbheight= gap= mark="picture">
//   <mark r= g= b=/>   (the marked frame's colour, used when there is no picture)
// </candidates>
struct CandidateStripSkin {
  bool present = false;      // a skin without the element shows no strip
  SkinRect place;            // the strip in the panel's client area
  int thumbWidth = 0, thumbHeight = 0, gap = 0;
  std::string mark;          // full path of the marked frame's picture; empty for none
  uint32_t markColour = 0;   // COLORREF of the marked frame without a picture
  bool operator==(const CandidateStripSkin&) const = default;
};

// Reads "candidates" among the children of the entered channel element
// (searching on from the reader's child position).
void ReadCandidateStripSkin(CXmlReader& reader, const std::string& skinFolder, CandidateStripSkin& skin);

// The thickness of the marked frame drawn around a thumbnail, in pixels.
inline constexpr int kCandidateMarkWidth = 3;

// How many thumbnails the strip takes.
int CandidateSlotCount(const CandidateStripSkin& skin);
// Thumbnail `slot` of a strip showing `shown` of them (all it takes when
// negative or more), in the strip's own coordinates: left to right, the row
// centred across the strip and down. Slots beyond are empty rectangles.
SkinRect CandidateSlotRect(const CandidateStripSkin& skin, int slot, int shown = -1);
// The slot at a point of the strip, or -1.
int CandidateSlotAt(const CandidateStripSkin& skin, int x, int y, int shown = -1);
// The most candidates a sentence asks for, whatever the setting says.
inline constexpr int kMaxCandidatePictures = 8;
// The setting's number held to 0..kMaxCandidatePictures (3 when it is not set).
int CandidatePictureCount(int setting);
