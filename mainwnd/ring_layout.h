// The ring-song window without the window: its skin section (nine-part
// border, title, four buttons), its pieces and hot areas in normal and
// fullscreen state, and where it stands in the work area.
#pragma once

#include <string>
#include <vector>

#include "skin/frame_layout.h"
#include "skin/skin_layout.h"
#include "xml/xml_reader.h"

// Pictures of the ring-song frame, as picture ids of its pieces.
enum RingPicture { kRingPicNone = 0, kRingPicBg, kRingPicBtn, kRingPicTitle, kRingPicCount };

// The frame's hot parts (0: anywhere else, a drag handle in normal state).
enum RingArea { kRingAreaNone = 0, kRingAreaFullscreen = 1, kRingAreaMini = 2, kRingAreaClose = 3 };

// The nine parts of the border, in reading order.
enum RingPart { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kCenter, kLeft, kRight, kTop, kBottom, kRingParts };

struct RingSkin {
  std::string bg, btn, title;  // picture paths; empty without a "ling" element
  int width = 0, height = 0;
  SkinRect titleSrc, titleDst;
  SkinRect src[kRingParts], dst[kRingParts];
  SkinButton close, fullsreen, reduce, mini;
};

// Reads section "channel"/"ling". False when "config" or "channel" is missing
// (nothing changes); a missing "ling" drops the pictures and keeps the rest.
bool ReadRingSkin(CXmlReader& reader, const std::string& skinFolder, RingSkin& skin);

// The places of the fullscreen state in a work area.
struct RingFullscreen {
  SkinRect work, topBar, close, reduce, mini, panel;
};
RingFullscreen RingFullscreenPlaces(const RingSkin& skin, const SkinRect& work);

// Top-left corner of the window centred in the work area's size (never negative).
void RingCentre(const SkinRect& work, int width, int height, int& x, int& y);

// The 13 base pieces of a state.
PieceList RingPieces(const RingSkin& skin, bool fullscreen, const RingFullscreen& places);
// The hot parts of a state, with their pointed-at pieces.
std::vector<HotArea> RingHotAreas(const RingSkin& skin, bool fullscreen, const RingFullscreen& places);
