// The drawing of the page view: what a result page names, painted as the page
// describes. The picture is decoded with GDI+ (an animated GIF animates), drawn
// at its own size on white, centred or at one third of the height and centred
// across; in the waiting page the tip line follows in #558800 at 9 pt. Works on
// any device context; the window that owns it drives the frame timer.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "channel/page_reader.h"

// The tip colour of the page, and where the tip line starts: the body margins
// (10 px left, 15 px top), six line breaks of the default 16 px font (19 px a
// line) and the paragraph's top margin (12 px).
inline constexpr COLORREF kTipColour = RGB(0x55, 0x88, 0x00);
inline constexpr int kTipLeft = 10;
inline constexpr int kTipTop = 15 + 6 * 19 + 12;

class PagePainter {
 public:
  PagePainter();
  ~PagePainter();
  PagePainter(const PagePainter&) = delete;
  PagePainter& operator=(const PagePainter&) = delete;

  // Reads the page file and decodes its picture. False when the page cannot be
  // read or names no picture; a picture that cannot be decoded leaves the page
  // white (with its tip). Either way the old page is gone.
  bool Load(const std::string& gbkPagePath);
  // The same with the page's text (a page that could not be written).
  bool LoadText(const std::string& page);
  void Clear();

  const PageContent& Content() const { return content_; }
  bool HasPicture() const { return picture_ != nullptr; }
  SIZE PictureSize() const;

  // Where the picture lands in a client area of this size: at its own size,
  // or scaled down to fit when it is larger (a page view has no scroll bars).
  RECT PictureRect(SIZE client) const;

  // Paints the whole client area (double-buffered).
  void Paint(HDC dc, const RECT& client) const;

  // Animation: number of frames, the current one, and how long it stays (ms;
  // 0 for a still picture). NextFrame moves on, wrapping to the first.
  unsigned FrameCount() const { return static_cast<unsigned>(delaysMs_.size()); }
  unsigned CurrentFrame() const { return frame_; }
  unsigned FrameDelayMs() const;
  void NextFrame();

 private:
  PageContent content_;
  std::unique_ptr<Gdiplus::Bitmap> picture_;
  std::vector<unsigned> delaysMs_;  // one per frame; empty for a still picture
  unsigned frame_ = 0;
  HFONT TipFont() const;
  // A still picture is drawn from its pixels made once for the size it is
  // shown at (GDI+ would scale it again at every paint); false for an animation.
  bool DrawStill(HDC dc, const RECT& at) const;
  mutable SIZE stillSize_ = {0, 0};
  mutable std::vector<uint32_t> still_;
  mutable HFONT tipFont_ = nullptr;
  // The decoded pictures of the last pages, reused when a page shows the same
  // file unchanged (same path, size and time): the panel's pages go back and
  // forth between a few pictures (the waiting one above all).
  static std::string Stamp(const std::string& gbkPath);
  static constexpr size_t kKeptPictures = 3;
  std::string stamp_;
  std::vector<std::pair<std::string, std::unique_ptr<Gdiplus::Bitmap>>> kept_;  // the newest last
};
