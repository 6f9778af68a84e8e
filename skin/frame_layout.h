// Portable parts of the skinned frame windows: the list of pieces a frame is
// composed of, the areas of a frame that react to the mouse, and the
// rectangle arithmetic of docking and dragging.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "skin/skin_layout.h"

// One piece of a frame: which of the frame's pictures, the part of the
// picture (src, in picture pixels) and where it goes (dst, in window pixels).
// A zero picture id means "no picture": the piece is skipped when drawing.
struct FramePiece {
  int picture = 0;
  SkinRect src;
  SkinRect dst;
  bool operator==(const FramePiece&) const = default;
};

// A frame's pieces, drawn in order, later ones over earlier ones.
class PieceList {
 public:
  static constexpr int kMax = 16;
  void Clear() { count_ = 0; }
  // Sets piece `index`, growing the list to index + 1 (the gaps stay empty).
  void Set(int index, const FramePiece& piece);
  void Add(const FramePiece& piece) { Set(count_, piece); }
  int Count() const { return count_; }
  const FramePiece& operator[](int i) const { return pieces_[i]; }

 private:
  std::array<FramePiece, kMax> pieces_{};
  int count_ = 0;
};

// Mouse cursor a hot area asks for.
enum class AreaCursor { None, SizeAll, Hand };

// A part of a frame that reacts to the mouse. Tested in list order; the first
// whose rectangle holds the point wins. `onlyAfter` (a bit per area id) limits
// an area to pointer moves coming from one of those areas; 0: always.
struct HotArea {
  int id = 0;
  SkinRect rect;
  AreaCursor cursor = AreaCursor::None;
  std::string tip;        // tooltip text (GBK)
  FramePiece hoverPiece;  // drawn over the frame while pointed at (picture 0: none)
  uint32_t onlyAfter = 0;
  bool keepsLook = false;  // entering it does not drop the previous pointed-at piece
};

bool RectContains(const SkinRect& r, int x, int y);
SkinRect OffsetRect(SkinRect r, int dx, int dy);
SkinRect UnionRect(const SkinRect& a, const SkinRect& b);
bool RectEmpty(const SkinRect& r);

// The area under (x, y) given the area pointed at before; null when none
// holds the point (the frame's "anywhere else").
const HotArea* HitTest(const std::vector<HotArea>& areas, int x, int y, int previous);

// The screen without the taskbar, like SubtractRect: only a taskbar that
// spans a whole edge of the screen cuts it; otherwise the screen itself.
SkinRect WorkAreaWithout(const SkinRect& screen, const SkinRect& taskbar);
