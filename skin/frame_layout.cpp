/*
 * Half-open rectangle helpers (right and bottom lie outside), hit testing over ordered hot areas,
 * and the piece list's indexed store.
 */
#include "skin/frame_layout.h"

#include <algorithm>

void PieceList::Set(int index, const FramePiece& piece) {
  if (index < 0 || index >= kMax) return;
  // Slots skipped between the old count and index are cleared, so stale pieces are not drawn.
  // Setting below the count replaces a piece without shrinking the list.
  for (int i = count_; i < index; ++i) pieces_[i] = FramePiece{};
  pieces_[index] = piece;
  count_ = std::max(count_, index + 1);
}

bool RectContains(const SkinRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

SkinRect OffsetRect(SkinRect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool RectEmpty(const SkinRect& r) { return r.right <= r.left || r.bottom <= r.top; }

SkinRect UnionRect(const SkinRect& a, const SkinRect& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

const HotArea* HitTest(const std::vector<HotArea>& areas, int x, int y, int previous) {
  for (const HotArea& area : areas) {
    if (!RectContains(area.rect, x, y)) continue;
    // A previous id outside 0..31 has no bit in the mask, so areas limited by onlyAfter are
    // skipped for it.
    if (area.onlyAfter && (previous < 0 || previous > 31 || !(area.onlyAfter & (1u << previous)))) continue;
    return &area;
  }
  return nullptr;
}

SkinRect WorkAreaWithout(const SkinRect& screen, const SkinRect& taskbar) {
  SkinRect r = screen;
  bool spansX = taskbar.left <= screen.left && taskbar.right >= screen.right;
  bool spansY = taskbar.top <= screen.top && taskbar.bottom >= screen.bottom;
  if (RectEmpty(taskbar)) return r;
  // A taskbar covering the whole screen leaves an empty rectangle.
  if (spansX && spansY) return SkinRect{};
  if (spansX) {
    if (taskbar.top <= screen.top && taskbar.bottom > screen.top) r.top = taskbar.bottom;
    else if (taskbar.bottom >= screen.bottom && taskbar.top < screen.bottom) r.bottom = taskbar.top;
  } else if (spansY) {
    if (taskbar.left <= screen.left && taskbar.right > screen.left) r.left = taskbar.right;
    else if (taskbar.right >= screen.right && taskbar.left < screen.right) r.right = taskbar.left;
  }
  return r;
}
