/*
 * Decodes a picture file's bytes into a GDI+ bitmap through a memory stream. It also draws a
 * bitmap onto a new white 24-bit canvas, either at its own size or scaled to fit a thumbnail box.
 */
#include "channel/win/picture_decode.h"

#include <shlwapi.h>

#include <algorithm>

#include "common/read_file.h"

std::unique_ptr<Gdiplus::Bitmap> DecodePictureFile(const std::string& gbkPath) {
  std::string bytes;
  // An empty file is refused before any stream is made.
  if (!ReadWholeFile(gbkPath, bytes) || bytes.empty()) return nullptr;
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (!stream) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromStream(stream));
  stream->Release();  // the bitmap holds its own reference
  // A failed status or a zero width both count as no picture.
  if (!picture || picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0) return nullptr;
  return picture;
}

std::unique_ptr<Gdiplus::Bitmap> FlattenOnWhite(Gdiplus::Bitmap& picture) {
  const INT w = static_cast<INT>(picture.GetWidth()), h = static_cast<INT>(picture.GetHeight());
  auto flat = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat24bppRGB);
  if (flat->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics g(flat.get());
  // The canvas has no alpha, so transparent pixels end up blended with the white.
  g.Clear(Gdiplus::Color(255, 255, 255, 255));
  g.DrawImage(&picture, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
  return flat;
}

std::unique_ptr<Gdiplus::Bitmap> ThumbnailOnWhite(Gdiplus::Bitmap& picture, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto thumb = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat24bppRGB);
  if (thumb->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics g(thumb.get());
  g.Clear(Gdiplus::Color(255, 255, 255, 255));
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  // The smaller ratio keeps the aspect ratio. For example, 400x200 into 100x100 gives min(0.25,
  // 0.5) = 0.25, so the picture is drawn at 100x50 and placed at (0, 25). Smaller pictures are
  // scaled up.
  const double scale = std::min(static_cast<double>(width) / picture.GetWidth(),
                                static_cast<double>(height) / picture.GetHeight());
  // The one-pixel minimum keeps a very thin picture from vanishing.
  const int w = std::max(1, static_cast<int>(picture.GetWidth() * scale));
  const int h = std::max(1, static_cast<int>(picture.GetHeight() * scale));
  g.DrawImage(&picture, Gdiplus::Rect((width - w) / 2, (height - h) / 2, w, h));
  return thumb;
}
