// Pictures of the channel windows decoded with GDI+ from their file's bytes
// (the file is not kept open). GDI+ must be started (the application object
// does it at start-up).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

// Null when the file cannot be read or decoded.
std::unique_ptr<Gdiplus::Bitmap> DecodePictureFile(const std::string& gbkPath);

// A thumbnail: the picture scaled to fit width x height (aspect kept,
// centred) on white. Null when it cannot be made.
std::unique_ptr<Gdiplus::Bitmap> ThumbnailOnWhite(Gdiplus::Bitmap& picture, int width, int height);

// The picture drawn on white: 24-bit pixels, no alpha left.
std::unique_ptr<Gdiplus::Bitmap> FlattenOnWhite(Gdiplus::Bitmap& picture);
