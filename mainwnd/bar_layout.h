// The main window's bar without the window: its skin section, its pieces for a
// channel mode and a pointed-at area, its hot areas, and where it stands.
#pragma once

#include <string>
#include <vector>

#include "skin/frame_layout.h"
#include "xml/xml_reader.h"

// Channel modes of the main window.
enum BarMode { kModeNone = 0, kModeChat = 2, kModeGift = 3, kModeRing = 4 };

// Hot areas of the bar (0: anywhere else).
enum BarArea {
  kAreaNone = 0, kAreaHead = 1, kAreaChat = 2, kAreaGift = 3, kAreaRing = 4, kAreaRecommend = 5,
  kAreaMenu = 6, kAreaSkin = 7, kAreaTray = 8, kAreaFace = 9, kAreaExFace = 10,
};

// The bar's pictures, as picture ids of its pieces.
enum BarPicture { kPicNone = 0, kPicFace, kPicBg, kPicChnCover, kPicFuncCover, kPicExFace, kPicCount };

struct SrcDst {
  SkinRect src;
  SkinRect dst;
};

// Section "bar" of the layout file, for one style variant.
struct BarSkin {
  // Picture paths (skin folder + attribute).
  std::string bg, exface, chncover, funccover;
  int width = 0, height = 0, offx = 0, offy = 0, offyrich = 0;
  SkinRect face, exfaceRect;  // as read (owner-drawn variant only)
  SkinRect head;              // moved by (offx, offy)
  SrcDst yu, li, ling, recommand, exskin, menu, tray;  // destinations moved by (offx, offy)
};

// Reads section "bar" from the reader: `ownDraw` picks the variant
// "owndraw", else "normal". A missing variant leaves the variant's values of
// `skin` as they were; pictures of a missing variant become the folder path.
void ReadBarSkin(CXmlReader& reader, const std::string& skinFolder, bool ownDraw, BarSkin& skin);

// What keeps the bar of this style from being drawn: a picture it names (the
// bar, the two button covers) missing or undecodable; "" when it can be
// drawn. A skin whose bar cannot be drawn has failed to load.
std::string BarDrawProblem(CXmlReader& reader, const std::string& skinFolder, bool ownDraw);

// The base pieces for a channel mode: 0 the user picture (owner-drawn style;
// its picture is `faceSize` big), 1 the bar, 2 the pressed channel button.
PieceList BarPieces(const BarSkin& skin, bool ownDraw, int mode, int faceWidth, int faceHeight);
// The pointed-at piece of an area (picture 0 for none).
FramePiece BarHoverPiece(const BarSkin& skin, int area, int exfaceWidth, int exfaceHeight);
// The hot areas in the order they are tested.
std::vector<HotArea> BarHotAreas(const BarSkin& skin, int exfaceWidth, int exfaceHeight);

// The bar's default place in the work area: 225 pixels from the right and 30
// above the bottom.
void BarDefaultPlace(const SkinRect& work, const BarSkin& skin, int& x, int& y);
// True when the window has a corner outside the work area.
bool BarOutsideWork(const SkinRect& work, const SkinRect& window);
// Top-left corner of a docked window (height `childHeight`) for the bar's
// client origin: left at x + offx, bottom at y + offyrich.
void DockedPlace(const BarSkin& skin, int clientX, int clientY, int childHeight, int& x, int& y);
// Where the main menu opens: right-aligned with the menu button, above the bar.
void MainMenuPlace(const BarSkin& skin, const SkinRect& window, int itemWidth, int totalHeight, int& x, int& y);
