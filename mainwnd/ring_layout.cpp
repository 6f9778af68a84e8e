/*
 * Reads the ring-song window's skin section and turns it into the pieces and hot areas of its
 * frame in normal or fullscreen state. ReadRingSkin fills a RingSkin; RingFullscreenPlaces derives
 * the fullscreen places from that skin and a work area. RingPieces and RingHotAreas take both and
 * read the places only when fullscreen is set.
 */
#include "mainwnd/ring_layout.h"

#include <algorithm>

namespace {
// Indexed by RingPart, so this order must match that enum's order.
constexpr const char* kPartNames[kRingParts] = {"topleft", "topright", "bottomleft", "bottomright", "center",
                                               "left",    "right",    "top",        "bottom"};
}

bool ReadRingSkin(CXmlReader& reader, const std::string& folder, RingSkin& skin) {
  // Rewinding first makes the search start at the top of the document whatever an earlier read
  // left.
  reader.Rewind();
  if (!reader.FindNext("config") || !reader.FindNextChild("channel")) return false;
  reader.EnterElement();
  // The paths are cleared only after config and channel are found, so a false return leaves skin
  // unchanged, while a missing ling leaves them empty.
  skin.bg.clear();
  skin.btn.clear();
  skin.title.clear();
  if (reader.FindNextChild("ling")) {
    reader.EnterElement();
    skin.bg = SkinPicturePath(folder, reader.GetAttribute("bg"));
    skin.btn = SkinPicturePath(folder, reader.GetAttribute("btn"));
    skin.title = SkinPicturePath(folder, reader.GetAttribute("title"));
    ReadChildRect("title", skin.titleDst, reader);
    // The title's source is its destination's size at the picture's origin: a title placed at
    // (10,5,110,25) takes source (0,0,100,20).
    skin.titleSrc = {0, 0, skin.titleDst.Width(), skin.titleDst.Height()};
    skin.width = ReadNumber("width", reader);
    skin.height = ReadNumber("height", reader);
    for (int i = 0; i < kRingParts; ++i) ReadSrcDst(kPartNames[i], skin.src[i], skin.dst[i], reader);
    ReadButton("close", skin.close, reader);
    ReadButton("fullsreen", skin.fullsreen, reader);
    ReadButton("reduce", skin.reduce, reader);
    ReadButton("mini", skin.mini, reader);
    reader.LeaveElement();
  }
  reader.LeaveElement();
  return true;
}

RingFullscreen RingFullscreenPlaces(const RingSkin& skin, const SkinRect& w) {
  RingFullscreen f;
  f.work = w;
  // The bar spans the whole work width, from the work top down to the bottom of the top part's
  // destination.
  f.topBar = {w.left, w.top, w.right, skin.dst[kTop].bottom};
  // Buttons keep their distance from the right edge: a work area 0..1920 and a skin width of 800
  // give shift 1120, so a close button at left 770 moves to 1890.
  int shift = w.right - skin.width - w.left;
  f.close = OffsetRect(skin.close.dst, shift, 0);
  f.reduce = OffsetRect(skin.reduce.dst, shift, 0);
  f.mini = OffsetRect(skin.mini.dst, shift, 0);
  // The panel fills the work area below a strip as tall as the top part.
  f.panel = {w.left, w.top + skin.dst[kTop].Height(), w.right, w.bottom};
  return f;
}

void RingCentre(const SkinRect& work, int width, int height, int& x, int& y) {
  // Only the work area's size is used, not its left and top; a window wider than the area gets 0,
  // e.g. width 1000 against 1200 gives -100, raised to 0.
  x = std::max(0, (work.Width() - width) / 2);
  y = std::max(0, (work.Height() - height) / 2);
}

PieceList RingPieces(const RingSkin& skin, bool fullscreen, const RingFullscreen& f) {
  PieceList pieces;
  if (!fullscreen) {
    const int order[8] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight, kTop, kLeft, kRight, kBottom};
    for (int i = 0; i < 8; ++i) pieces.Set(i, {kRingPicBg, skin.src[order[i]], skin.dst[order[i]]});
    // Slot 8 keeps the centre part's rectangles with picture 0.
    pieces.Set(8, {kRingPicNone, skin.src[kCenter], skin.dst[kCenter]});  // the panel covers the centre
    pieces.Set(9, {kRingPicTitle, skin.titleSrc, skin.titleDst});
    pieces.Set(10, {kRingPicBtn, skin.close.normal, skin.close.dst});
    pieces.Set(11, {kRingPicBtn, skin.fullsreen.normal, skin.fullsreen.dst});
    pieces.Set(12, {kRingPicBtn, skin.mini.normal, skin.mini.dst});
    return pieces;
  }
  // Fullscreen leaves slots 0 to 7 empty and stretches the top part over the top bar in slot 8;
  // slot 11 holds the reduce button instead of the fullscreen one.
  pieces.Set(8, {kRingPicBg, skin.src[kTop], f.topBar});
  pieces.Set(9, {kRingPicTitle, skin.titleSrc, skin.titleDst});
  pieces.Set(10, {kRingPicBtn, skin.close.normal, f.close});
  pieces.Set(11, {kRingPicBtn, skin.reduce.normal, f.reduce});
  pieces.Set(12, {kRingPicBtn, skin.mini.normal, f.mini});
  return pieces;
}

std::vector<HotArea> RingHotAreas(const RingSkin& skin, bool fullscreen, const RingFullscreen& f) {
  auto area = [](int id, const SkinRect& rect, const SkinRect& hover) {
    HotArea a;
    a.id = id;
    a.rect = rect;
    // The pointed-at piece draws the hover source over the area's own rectangle.
    a.hoverPiece = {kRingPicBtn, hover, rect};
    return a;
  };
  if (!fullscreen)
    return {area(kRingAreaClose, skin.close.dst, skin.close.hover),
            area(kRingAreaFullscreen, skin.fullsreen.dst, skin.fullsreen.hover),
            area(kRingAreaMini, skin.mini.dst, skin.mini.hover)};
  // In fullscreen the reduce button's place and hover source are reported under
  // kRingAreaFullscreen.
  return {area(kRingAreaClose, f.close, skin.close.hover), area(kRingAreaFullscreen, f.reduce, skin.reduce.hover),
          area(kRingAreaMini, f.mini, skin.mini.hover)};
}
