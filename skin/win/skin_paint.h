// How skinned windows reach the screen. Frames are layered windows with
// per-pixel alpha, recomposed from their pieces at every change of look
// (RepaintLayered); panels are colour-keyed layered windows laid over a frame
// (MakeColorKeyed). And the picture loaders for both.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <string>

#include "skin/skin_layout.h"

// user32 entry points resolved by the application object at start (null when missing).
using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
using GetWindowLongAFn = LONG(WINAPI*)(HWND, int);
using SetWindowLongAFn = LONG(WINAPI*)(HWND, int, LONG);
extern UpdateLayeredWindowFn g_pfnUpdateLayeredWindow;
extern SetLayeredWindowAttributesFn g_pfnSetLayeredWindowAttributes;
extern GetWindowLongAFn g_pfnGetWindowLongA;
extern SetWindowLongAFn g_pfnSetWindowLongA;

// The frame windows; each repaints the same way except for the variant table in skin_paint.cpp.
enum class FrameKind { Main, Channel, Copy, Exskin, Extxt, Ring };

// Composes `count` pieces (picture i, its part src[i], drawn into dst[i];
// null pictures skipped) into a 32-bit surface of the window's size and
// hands it to UpdateLayeredWindow. FALSE on failure (logged for an exception).
// `over`, when given, draws on the surface after the pieces (lists, scroll bars).
using PaintOverFn = std::function<void(Gdiplus::Graphics&)>;
BOOL RepaintLayered(HWND window, FrameKind kind, Gdiplus::Bitmap* const* pictures, const SkinRect* src,
                    const SkinRect* dst, int count, const PaintOverFn& over = nullptr);

// Pixels of the panel in `key` become see-through.
void MakeColorKeyed(HWND panel, COLORREF key);

// A skin picture decoded with GDI+, scaled to the rectangle's size (its own
// size without a rectangle or with an empty one); null when the file cannot
// be read or decoded. The caller owns it.
Gdiplus::Bitmap* LoadScaledImage(const std::string& path, const SkinRect* rect = nullptr);
// Panel pictures (BMP) decoded with OLE into a GDI bitmap; the bitmap's
// previous handle is deleted.
BOOL LoadImgFromFile(const std::string& path, HBITMAP& bitmap);
BOOL LoadImgFromHandle(HGLOBAL block, HBITMAP& bitmap, DWORD length);
// The About logo: resource "GIFLOGO" of type "GIF".
BOOL LoadGifLogo(HBITMAP& bitmap);
