// The still picture of the page view at the size it is shown: scaled by
// averaging the source area under each shown pixel (the right filter for the
// view's only scaling, down to fit) and laid on the page's white.
#pragma once

#include <cstdint>
#include <vector>

// `source`: width x height pixels 0xAARRGGBB with straight alpha, `stride`
// pixels a row. The result: toWidth x toHeight opaque pixels 0x00RRGGBB, top row first.
std::vector<uint32_t> ScaleOnWhite(const uint32_t* source, int width, int height, int stride, int toWidth,
                                   int toHeight);
