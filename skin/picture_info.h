// Format and size of a skin picture, read from its header, for the skin
// checker (the windows decode pictures with the platform's loaders).
#pragma once

#include <string>
#include <string_view>

enum class PictureFormat { Missing, Unknown, Png, Bmp, Gif, Jpeg };

struct PictureInfo {
  PictureFormat format = PictureFormat::Missing;
  int width = 0;
  int height = 0;
  bool alpha = false;  // PNG with an alpha channel, or 32-bit BMP
};

PictureInfo ReadPictureInfo(std::string_view bytes);
PictureInfo ReadPictureFile(const std::string& gbkPath);

const char* FormatName(PictureFormat format);
inline bool IsPicture(PictureFormat f) { return f != PictureFormat::Missing && f != PictureFormat::Unknown; }
// Formats that OleLoadPicture reads on Windows (panel pictures).
inline bool OleReadable(PictureFormat f) {
  return f == PictureFormat::Bmp || f == PictureFormat::Gif || f == PictureFormat::Jpeg;
}
