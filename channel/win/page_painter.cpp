/*
 * Reads a result page file and paints what it names without a browser: the picture, placed as the
 * page's expressions would place it on white, with the tip line below. LoadText keeps recently
 * shown pictures keyed by Stamp, so a page naming an unchanged file reuses the decoded bitmap.
 * Still pictures are drawn from pixels that ScaleOnWhite scales once per size. Animated ones go
 * through GDI+ one frame at a time, with NextFrame stepping the frames and FrameDelayMs giving
 * each frame's time.
 */
#include "channel/win/page_painter.h"

#include <algorithm>
#include <cmath>

#include "channel/picture_scale.h"
#include "channel/win/picture_decode.h"
#include "common/read_file.h"
#include "win/afx.h"

namespace {

// Frame delays of an animated picture in ms. Browsers show frames of 0 or
// 10 ms for 100 ms, and so do we.
std::vector<unsigned> FrameDelays(Gdiplus::Bitmap& picture) {
  std::vector<unsigned> delays;
  GUID time = Gdiplus::FrameDimensionTime;
  UINT frames = picture.GetFrameCount(&time);
  // Fewer than two frames means a still picture with no delays; DrawStill and NextFrame test for
  // that.
  if (frames < 2) return delays;
  UINT size = picture.GetPropertyItemSize(PropertyTagFrameDelay);
  std::vector<char> buffer(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  bool known = size > 0 && picture.GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok;
  for (UINT i = 0; i < frames; ++i) {
    unsigned hundredths = 0;
    // A frame's delay is read only when the property holds a value for that frame; otherwise it
    // counts as 0. Example: 5 hundredths gives 50 ms.
    if (known && (i + 1) * sizeof(LONG) <= item->length) hundredths = static_cast<const LONG*>(item->value)[i];
    delays.push_back(hundredths <= 1 ? 100 : hundredths * 10);
  }
  return delays;
}

}  // namespace

PagePainter::PagePainter() = default;

// Made on first use: the first Chinese font of a run is slow to make.
HFONT PagePainter::TipFont() const {
  if (tipFont_) return tipFont_;
  // 9 pt at the screen's resolution, the page's Chinese face.
  HDC screen = GetDC(nullptr);
  // A negative height asks for the character height: 9 pt at 96 dpi gives -12.
  int height = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  tipFont_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体");
  return tipFont_;
}

PagePainter::~PagePainter() {
  if (tipFont_) DeleteObject(tipFont_);
}

void PagePainter::Clear() {
  content_ = PageContent();
  picture_.reset();
  still_.clear();
  stillSize_ = {0, 0};
  delaysMs_.clear();
  frame_ = 0;
}

// What tells one state of a picture file from another: its path, size and time.
std::string PagePainter::Stamp(const std::string& gbkPath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(gbkPath).c_str(), GetFileExInfoStandard, &data)) return "";
  // Only the low 32 bits of the size are used. An unreadable file gives "", which is never looked
  // up among the kept pictures.
  return gbkPath + "|" + std::to_string(data.nFileSizeLow) + "|" + std::to_string(data.ftLastWriteTime.dwLowDateTime) +
         "|" + std::to_string(data.ftLastWriteTime.dwHighDateTime);
}

bool PagePainter::Load(const std::string& gbkPagePath) {
  std::string page;
  // An unreadable file is treated as an empty page, so LoadText still stores the current picture
  // aside and clears.
  if (!ReadWholeFile(gbkPagePath, page)) page.clear();
  return LoadText(page);
}

bool PagePainter::LoadText(const std::string& page) {
  // The picture shown until now is kept aside.
  if (picture_ && !stamp_.empty()) {
    GUID time = Gdiplus::FrameDimensionTime;
    // Animated pictures go back to frame 0, so a reused one starts from its first frame.
    if (delaysMs_.size() > 1) picture_->SelectActiveFrame(&time, 0);
    kept_.emplace_back(stamp_, std::move(picture_));
    // Once there are more than kKeptPictures, the earliest one stored is dropped.
    if (kept_.size() > kKeptPictures) kept_.erase(kept_.begin());
  }
  Clear();
  stamp_.clear();
  // False leaves nothing to show. True means the page was read, even when its picture could not be
  // decoded.
  if (page.empty() || !ReadResultPage(page, content_)) return false;
  stamp_ = Stamp(content_.picture);
  auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == stamp_; });
  // Example: two refreshes of the waiting page in a row name the same unchanged file, so the
  // second takes the bitmap back from kept_ instead of decoding it again.
  if (!stamp_.empty() && kept != kept_.end()) {
    picture_ = std::move(kept->second);
    kept_.erase(kept);
  } else {
    picture_ = DecodePictureFile(content_.picture);
  }
  if (picture_) delaysMs_ = FrameDelays(*picture_);
  return true;
}

SIZE PagePainter::PictureSize() const {
  if (!picture_) return {0, 0};
  return {static_cast<LONG>(picture_->GetWidth()), static_cast<LONG>(picture_->GetHeight())};
}

RECT PagePainter::PictureRect(SIZE client) const {
  SIZE s = PictureSize();
  // Only pictures too large for the client are scaled, keeping their aspect and at least 1 pixel.
  // Example: 400 x 300 in 200 x 200 gives 200 x 150, with left 0 and top 25 centred or 16 at a
  // third.
  if (s.cx > client.cx || s.cy > client.cy) {
    const double scale = std::min(double(client.cx) / s.cx, double(client.cy) / s.cy);
    s = {std::max(1L, std::lround(s.cx * scale)), std::max(1L, std::lround(s.cy * scale))};
  }
  LONG left = (client.cx - s.cx) / 2;
  LONG top = (client.cy - s.cy) / (content_.layout == PageLayout::Third ? 3 : 2);
  return {left, top, left + s.cx, top + s.cy};
}

// 0 when the picture is still or absent.
unsigned PagePainter::FrameDelayMs() const { return delaysMs_.empty() ? 0 : delaysMs_[frame_]; }

void PagePainter::NextFrame() {
  if (delaysMs_.size() < 2) return;
  frame_ = (frame_ + 1) % static_cast<unsigned>(delaysMs_.size());
  GUID time = Gdiplus::FrameDimensionTime;
  picture_->SelectActiveFrame(&time, frame_);
}

bool PagePainter::DrawStill(HDC dc, const RECT& at) const {
  // Animated pictures return false here, and Paint draws them through GDI+.
  if (delaysMs_.size() > 1) return false;
  const SIZE size = {at.right - at.left, at.bottom - at.top};
  // The scaled pixels are rebuilt only when the target size changes or none are cached.
  if (size.cx != stillSize_.cx || size.cy != stillSize_.cy || still_.empty()) {
    const SIZE source = PictureSize();
    Gdiplus::Rect all(0, 0, source.cx, source.cy);
    Gdiplus::BitmapData data;
    // Locking as 32bppARGB gives the straight-alpha 0xAARRGGBB rows that ScaleOnWhite expects;
    // Stride is in bytes, hence the division by 4.
    if (picture_->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
    still_ = ScaleOnWhite(static_cast<const uint32_t*>(data.Scan0), source.cx, source.cy, data.Stride / 4, size.cx,
                          size.cy);
    picture_->UnlockBits(&data);
    stillSize_ = size;
  }
  // An empty result, as for a zero-sized target, falls back to GDI+.
  if (still_.empty()) return false;
  BITMAPINFO info = {};
  // A negative height makes the DIB top-down, matching the order of the scaled rows; 32-bit BI_RGB
  // reads each pixel as 0x00RRGGBB.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBitsToDevice(dc, at.left, at.top, size.cx, size.cy, 0, 0, 0, size.cy, still_.data(), &info, DIB_RGB_COLORS);
  return true;
}

void PagePainter::Paint(HDC dc, const RECT& client) const {
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP canvas = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ oldBitmap = SelectObject(memory, canvas);
  RECT all = {0, 0, w, h};
  // White is the page's own background, shown under the picture and through any transparent parts.
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT at = PictureRect({w, h});
  if (picture_ && !DrawStill(memory, at)) {
    Gdiplus::Graphics g(memory);
    // This path draws animated frames and any still picture whose scaled path failed.
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    SIZE s = PictureSize();
    g.DrawImage(picture_.get(), Gdiplus::Rect(at.left, at.top, at.right - at.left, at.bottom - at.top), 0, 0, s.cx,
                s.cy, Gdiplus::UnitPixel);
  }
  if (!content_.tip.empty()) {
    HGDIOBJ oldFont = SelectObject(memory, TipFont());
    SetTextColor(memory, kTipColour);
    SetBkMode(memory, TRANSPARENT);
    std::wstring tip = Wide(content_.tip);
    RECT line = {kTipLeft, kTipTop, w - kTipLeft, h};
    // DT_NOPREFIX keeps an & in the tip from becoming an underline; the line wraps kTipLeft short
    // of the right edge.
    DrawTextW(memory, tip.c_str(), static_cast<int>(tip.size()), &line, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(memory, oldFont);
  }
  BitBlt(dc, client.left, client.top, w, h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteObject(canvas);
  DeleteDC(memory);
}
