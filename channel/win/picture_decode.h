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

// The picture drawn on white: 24-bit pixels, no alpha left.
std::unique_ptr<Gdiplus::Bitmap> FlattenOnWhite(Gdiplus::Bitmap& picture);
