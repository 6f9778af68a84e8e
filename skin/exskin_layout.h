// The skin selection dialog without the window: its skin section, the lists
// of installed skins with their rows, the scroll metrics of the list, the
// scroll bar's geometry and the skin root the skins are enumerated from.
#pragma once

#include <string>
#include <vector>

#include "skin/frame_layout.h"
#include "skin/skin_layout.h"
#include "xml/xml_reader.h"

// Pictures of the frame, as picture ids of its pieces.
enum ExskinPicture {
  kExPicNone = 0, kExPicBg, kExPicTitle, kExPicLabel, kExPicClose, kExPicHead, kExPicRadio, kExPicMask,
  kExPicScroll, kExPicCount
};

// What the mouse is over (0: anywhere else); a list row is kExAreaRow + its index.
enum ExskinArea {
  kExAreaNone = 0, kExAreaClose = 3, kExAreaHead = 4, kExAreaNormalList = 5, kExAreaOwnDrawList = 6,
  kExAreaUp = 7, kExAreaDown = 8, kExAreaSlider = 9, kExAreaRow = 100,
};

// Section "exskindialog" as the frame reads it.
struct ExskinSkin {
  std::string bg, title, label, buttonmini, head, radio, mask, scroll;  // picture paths
  int width = 0, height = 0, start = 0, end = 0;
  SkinButton close, head_;
  SkinRect titleSrc, titleDst, labelSrc, labelDst, tabnormal, client, radioChecked, radioNormal;
  SkinButton up, down, slide;
  SkinRect rail, pattern;
  // Where the arrows and the rail stand (from the client rectangle and the arrows' sizes).
  SkinRect upDst, downDst, railDst;

  SkinRect OwnDrawTab() const { return {tabnormal.right, tabnormal.top, head_.dst.right, head_.dst.bottom}; }
};

// Reads "exskindialog"; false (and `skin` unchanged) when the section is missing.
bool ReadExskinSkin(CXmlReader& reader, const std::string& skinFolder, ExskinSkin& skin);

// The panel's part: key colour, the confirm button's picture path and element.
struct ExskinPanelSkin {
  uint32_t key = 0;
  std::string btnqd;
  SkinButton bnqd;
};
void ReadExskinPanelSkin(CXmlReader& reader, const std::string& skinFolder, ExskinPanelSkin& skin);

// One installed skin in a style list; the preview itself is the window's.
struct SkinListEntry {
  std::string folder;
  int previewWidth = 0, previewHeight = 0;
  bool selected = false;
  SkinRect picture;  // where the preview is drawn (window pixels)
  SkinRect row;      // the whole row
};

struct SkinList {
  std::vector<SkinListEntry> entries;
  int running = 0;  // height of the rows so far
  int bottom = 0;   // bottom of the last row (0 when empty)
  int offset = 0;   // scroll offset in slider pixels
};

constexpr int kSkinListMargin = 10;

// Appends a row for a preview of w x h pixels.
void AddSkinEntry(SkinList& list, const ExskinSkin& skin, const std::string& folder, int w, int h);

// The folder that holds the active skin folder ("...\\skin\\" for "...\\skin\\default\\").
std::string SkinRootOf(const std::string& activeSkinFolder);

// Marks the entries of `shown` whose folder equals `active` (exact comparison);
// the other list loses its marks. The index of the last match, or -1.
int SyncSkinSelection(SkinList& shown, SkinList& other, const std::string& active);

// Scroll metrics of a list in the client rectangle (the offset is clamped).
struct ScrollMetrics {
  bool needed = false;
  int slider = 0;  // slider height S (kept from before when no scrolling is needed)
  int unit = 1;    // scroll unit U: list pixels per slider pixel
  int Range(const ExskinSkin& skin) const { return skin.client.Height() - slider; }
};
void UpdateScrollMetrics(const ExskinSkin& skin, SkinList& list, ScrollMetrics& metrics);

SkinRect SliderRect(const ExskinSkin& skin, const ScrollMetrics& m, int offset);
SkinRect PatternRect(const ExskinSkin& skin, const SkinRect& slider);
// True when the slider lies between the arrows.
bool SliderBetweenArrows(const ExskinSkin& skin, const SkinRect& slider);

// New offsets: one arrow press (direction -1 up, +1 down) and a wheel turn of `delta`.
int ArrowScroll(const ExskinSkin& skin, const SkinList& list, const ScrollMetrics& m, int direction);
int WheelScroll(const ExskinSkin& skin, const SkinList& list, const ScrollMetrics& m, int delta);

// The five base pieces for the current tab.
PieceList ExskinBasePieces(const ExskinSkin& skin, int tab);

// The hot areas: close, tab strip, arrows and slider (when scrolling), then
// the rows of the shown list that lie in the client rectangle.
std::vector<HotArea> ExskinHotAreas(const ExskinSkin& skin, const SkinList& list, const ScrollMetrics& m);
