/*
 * Downscales a straight-alpha ARGB picture by area averaging and lays it over white. Taps lists,
 * for each target column and each target row, the source indexes and their fractional coverage.
 * ScaleOnWhite applies them across each row into a float buffer of premultiplied sums, then down
 * each column, and fills the coverage left over with white.
 */
#include "channel/picture_scale.h"

#include <algorithm>

namespace {

// For each target index, the source indexes it covers and the share of each.
struct Tap {
  int index;
  float weight;
};
std::vector<std::vector<Tap>> Taps(int from, int to) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
  const double step = double(from) / to;
  for (int t = 0; t < to; ++t) {
    // Example from 3 to 2: the step is 1.5, so target 0 covers all of source 0 and half of source
    // 1, with weights 2/3 and 1/3.
    const double begin = t * step, end = std::min<double>(from, (t + 1) * step);
    for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
      const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
      if (covered > 0) taps[t].push_back({s, static_cast<float>(covered / (end - begin))});
    }
  }
  return taps;
}

}  // namespace

std::vector<uint32_t> ScaleOnWhite(const uint32_t* source, int width, int height, int stride, int toWidth,
                                   int toHeight) {
  if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0) return {};
  // Across each row first, alpha-weighted (b, g, r, a), then down each column.
  const auto across = Taps(width, toWidth), down = Taps(height, toHeight);
  // The vector zero-initialises the buffer, so the sums below start from 0. It holds toWidth (b,
  // g, r, a) sums for each source row.
  std::vector<float> rows(static_cast<size_t>(height) * toWidth * 4);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = source + static_cast<size_t>(y) * stride;
    float* out = &rows[static_cast<size_t>(y) * toWidth * 4];
    for (int x = 0; x < toWidth; ++x, out += 4) {
      for (const Tap& t : across[x]) {
        const uint32_t p = row[t.index];
        const float a = float(p >> 24) * t.weight;
        out[0] += float(p & 0xFF) * a;
        out[1] += float((p >> 8) & 0xFF) * a;
        out[2] += float((p >> 16) & 0xFF) * a;
        out[3] += a;
      }
    }
  }
  std::vector<uint32_t> result(static_cast<size_t>(toWidth) * toHeight);
  for (int y = 0; y < toHeight; ++y)
    for (int x = 0; x < toWidth; ++x) {
      float sum[4] = {};
      for (const Tap& t : down[y]) {
        const float* in = &rows[(static_cast<size_t>(t.index) * toWidth + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += in[c] * t.weight;
      }
      // Premultiplied colour plus the white that shows through.
      uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        // sum[c] / 255 is the premultiplied channel and 255 - sum[3] is the white behind it: red
        // 255 at alpha 128 gives 128 + 127 = 255, and green 0 gives 127.
        const float value = sum[c] / 255.0f + (255.0f - sum[3]);
        // c runs only from 0 to 2, so the top byte stays 0 and each channel keeps its source byte
        // position.
        pixel |= static_cast<uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)) << (8 * c);
      }
      result[static_cast<size_t>(y) * toWidth + x] = pixel;
    }
  return result;
}
