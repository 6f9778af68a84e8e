// Picture headers: PNG, BMP, GIF and JPEG.
#include "skin/picture_info.h"

#include <cstdint>
#include <cstring>

#include "common/read_file.h"

namespace {

// Big-endian readers for PNG and JPEG fields, little-endian ones for BMP and GIF.
uint32_t Be32(const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
int Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
int Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Walks the segments after the two start bytes. Each segment is 0xFF, a marker and a two-byte
// length that counts itself, so the next segment begins at i+2+length. Repeated 0xFF fill bytes
// are skipped. In a frame marker, height is at offset 5 and width at 7. i+9<n keeps those bytes
// inside the data. A byte other than 0xFF where a segment should start stops the walk as Unknown.
PictureInfo Jpeg(const unsigned char* p, size_t n) {
  PictureInfo info;
  info.format = PictureFormat::Unknown;
  size_t i = 2;
  while (i + 9 < n) {
    if (p[i] != 0xFF) return info;
    unsigned char marker = p[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    int length = Be16(p + i + 2);
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      info.format = PictureFormat::Jpeg;
      info.height = Be16(p + i + 5);
      info.width = Be16(p + i + 7);
      return info;
    }
    i += 2 + length;
  }
  return info;
}

}  // namespace

PictureInfo ReadPictureInfo(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  PictureInfo info;
  info.format = PictureFormat::Unknown;
  // IHDR gives width at 16, height at 20 and colour type at 25; types 4 and 6 carry alpha. Chunks
  // are walked from 33 until IDAT, each taking 12 bytes plus its length.
  if (n >= 33 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
    info.format = PictureFormat::Png;
    info.width = static_cast<int>(Be32(p + 16));
    info.height = static_cast<int>(Be32(p + 20));
    int colourType = p[25];
    info.alpha = colourType == 4 || colourType == 6;
    for (size_t i = 33; i + 8 <= n;) {  // a tRNS chunk also gives transparency
      uint32_t length = Be32(p + i);
      if (std::memcmp(p + i + 4, "tRNS", 4) == 0) info.alpha = true;
      if (std::memcmp(p + i + 4, "IDAT", 4) == 0 || length > n) break;
      i += 12 + length;
    }
  } else if (n >= 26 && p[0] == 'B' && p[1] == 'M' && Le32(p + 2) <= n) {
    info.format = PictureFormat::Bmp;
    info.width = static_cast<int>(Le32(p + 18));
    int32_t height = static_cast<int32_t>(Le32(p + 22));
    info.height = height < 0 ? -height : height;
    info.alpha = n >= 30 && Le16(p + 28) == 32;
  } else if (n >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) {
    info.format = PictureFormat::Gif;
    info.width = Le16(p + 6);
    info.height = Le16(p + 8);
  } else if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
    info = Jpeg(p, n);
  }
  // A zero or negative size makes the result Unknown with no size, so IsPicture is false.
  if (info.width <= 0 || info.height <= 0) info = PictureInfo{PictureFormat::Unknown};
  return info;
}

PictureInfo ReadPictureFile(const std::string& gbkPath) {
  std::string bytes;
  int error = 0;
  // An unreadable file gives the default info, whose format is Missing.
  if (!ReadWholeFile(gbkPath, bytes, error)) return PictureInfo{};
  return ReadPictureInfo(bytes);
}

const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Missing: return "missing";
    case PictureFormat::Unknown: return "undecodable";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Jpeg: return "JPEG";
  }
  return "?";
}
