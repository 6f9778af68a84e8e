/*
 * Composes the skinned frame windows from skin pictures and loads those pictures. RepaintLayered
 * draws each piece with GDI+ onto a 32-bit DIB section the size of the window, lets an optional
 * callback draw over the pieces, makes the window layered and hands the surface to the
 * per-pixel-alpha entry point. The per-frame differences come from a table indexed by FrameKind.
 * The user32 pointers defined here start null, and each use falls back to the wide function or
 * skips the call when they are. ReadFileToBlock feeds both loaders: GDI+ for frame pictures, OLE
 * for GDI bitmaps.
 */
#include "skin/win/skin_paint.h"

#include <ocidl.h>
#include <olectl.h>

#include "app/globals.h"
#include "common/log.h"
#include "common/syserror.h"
#include "win/afx.h"

// Null until the application object fills them in. While UpdateLayeredWindow is null,
// RepaintLayered draws but returns FALSE. The two window-long pointers fall back to the wide
// functions.
UpdateLayeredWindowFn g_pfnUpdateLayeredWindow = nullptr;
SetLayeredWindowAttributesFn g_pfnSetLayeredWindowAttributes = nullptr;
GetWindowLongAFn g_pfnGetWindowLongA = nullptr;
SetWindowLongAFn g_pfnSetWindowLongA = nullptr;

namespace {

// What differs between the frames' repaints.
struct FrameVariant {
  const char* failureLog;
  bool addChildStyle;       // WS_CHILD added to the style at every repaint
  bool whiteUnderPiece0;    // owner-drawn bar: white under the user picture
};

// The kind's integer value indexes the table directly, so the rows must follow the enumerator
// order Main, Channel, Copy, Exskin, Extxt, Ring. For example, Channel (1) picks the second row:
// WS_CHILD is added and there is no white fill.
const FrameVariant& Variant(FrameKind kind) {
  static const FrameVariant table[] = {
      {"重绘主窗口异常", false, true},      {"重绘频道窗口异常", true, false},
      {"重绘复制窗口异常", false, false},   {"重绘换肤窗口异常", true, false},
      {"重绘替换文字窗口异常", false, false}, {"重绘铃音窗口异常", false, false},
  };
  return table[static_cast<int>(kind)];
}

// Prefers the ANSI entry point when it was resolved; for the style indexes used here both give the
// same bits.
LONG GetLong(HWND window, int index) {
  return g_pfnGetWindowLongA ? g_pfnGetWindowLongA(window, index) : GetWindowLongW(window, index);
}
void SetLong(HWND window, int index, LONG value) {
  if (g_pfnSetWindowLongA) g_pfnSetWindowLongA(window, index, value);
  else SetWindowLongW(window, index, value);
}

// Returns a movable global block holding the whole file, with `length` set to its size; the caller
// owns the block. Returns null when the file cannot be opened, the size query fails, allocation
// fails or the read comes up short. An empty file still yields a one-byte block with length 0.
HGLOBAL ReadFileToBlock(const std::string& path, DWORD& length) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  HGLOBAL block = nullptr;
  length = GetFileSize(file, nullptr);
  if (length != INVALID_FILE_SIZE && (block = GlobalAlloc(GMEM_MOVEABLE, length ? length : 1))) {
    void* data = GlobalLock(block);
    DWORD read = 0;
    bool ok = data && ReadFile(file, data, length, &read, nullptr) && read == length;
    if (data) GlobalUnlock(block);
    // GlobalFree returns null on success, so this both frees the block and makes the function
    // return null.
    if (!ok) block = GlobalFree(block);
  }
  CloseHandle(file);
  return block;
}

}  // namespace

BOOL RepaintLayered(HWND window, FrameKind kind, Gdiplus::Bitmap* const* pictures, const SkinRect* src,
                    const SkinRect* dst, int count, const PaintOverFn& over) {
  const FrameVariant& variant = Variant(kind);
  BOOL result = FALSE;
  try {
    PAINTSTRUCT paint;
    HDC paintDc = BeginPaint(window, &paint);
    RECT rect;
    GetWindowRect(window, &rect);
    POINT position = {rect.left, rect.top};
    // Window rect in screen coordinates: the surface covers the whole window, and `position`
    // places it on screen.
    SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
    HDC memory = CreateCompatibleDC(paintDc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP surface = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, surface);
    HDC windowDc = GetDC(window);
    {
      Gdiplus::Graphics graphics(memory);
      for (int i = 0; i < count; ++i) {
        if (!pictures[i]) continue;
        // Only the Main row sets whiteUnderPiece0, and only while g_bOwnDraw is set. The white
        // fill under dst[0] makes the first picture's transparent pixels show white instead of
        // see-through.
        if (i == 0 && variant.whiteUnderPiece0 && g_bOwnDraw) {
          Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
          graphics.FillRectangle(&white, dst[0].left, dst[0].top, dst[0].Width(), dst[0].Height());
        }
        // Part src[i] of the picture is scaled into dst[i]; the two sizes may differ.
        graphics.DrawImage(pictures[i], Gdiplus::Rect(dst[i].left, dst[i].top, dst[i].Width(), dst[i].Height()),
                           src[i].left, src[i].top, src[i].Width(), src[i].Height(), Gdiplus::UnitPixel);
      }
      if (over) over(graphics);
    }
    LONG exStyle = GetLong(window, GWL_EXSTYLE);
    // The layered bit is added only when missing, so repeated repaints do not rewrite the style.
    if (!(exStyle & WS_EX_LAYERED)) SetLong(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    if (variant.addChildStyle) SetLong(window, GWL_STYLE, GetLong(window, GWL_STYLE) | WS_CHILD);
    POINT origin = {0, 0};
    // Constant alpha 255 with AC_SRC_ALPHA: transparency comes only from the surface's own
    // per-pixel alpha.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (g_pfnUpdateLayeredWindow)
      result = g_pfnUpdateLayeredWindow(window, windowDc, &position, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    // The surface is selected out of the memory DC before it is deleted, then the DCs are released
    // and painting ends.
    SelectObject(memory, old);
    DeleteObject(surface);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    EndPaint(window, &paint);
  } catch (...) {
    WriteLog(variant.failureLog);
    return FALSE;
  }
  return result;
}

// The layered bit is always ORed in. With LWA_COLORKEY alone the alpha argument 0 plays no part;
// only pixels equal to `key` become see-through.
void MakeColorKeyed(HWND panel, COLORREF key) {
  SetLong(panel, GWL_EXSTYLE, GetLong(panel, GWL_EXSTYLE) | WS_EX_LAYERED);
  if (g_pfnSetLayeredWindowAttributes) g_pfnSetLayeredWindowAttributes(panel, key, 0, LWA_COLORKEY);
}

Gdiplus::Bitmap* LoadScaledImage(const std::string& path, const SkinRect* rect) {
  DWORD length = 0;
  HGLOBAL block = ReadFileToBlock(path, length);
  if (!block) return nullptr;
  IStream* stream = nullptr;
  // With TRUE, the stream frees the block when it is released. If the stream cannot be made, the
  // block is still ours and is freed here.
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
    GlobalFree(block);
    return nullptr;
  }
  auto* decoded = Gdiplus::Bitmap::FromStream(stream, TRUE);
  if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok) {
    delete decoded;
    stream->Release();
    WriteLog("读图片失败：" + path);
    return nullptr;
  }
  // No rectangle, or one with a width or height of zero or less, keeps the picture's own size. For
  // example, a rect 0,0,0,20 gives w = 0.
  int w = rect ? rect->Width() : 0, h = rect ? rect->Height() : 0;
  if (w <= 0 || h <= 0) {
    // The decoded picture reads its stream lazily: an independent copy lets the stream go.
    auto* copy = decoded->Clone(0, 0, decoded->GetWidth(), decoded->GetHeight(), PixelFormat32bppARGB);
    delete decoded;
    stream->Release();
    return copy;
  }
  // Stack bitmap scaled with bicubic interpolation; the returned Clone is the caller-owned heap
  // copy.
  Gdiplus::Bitmap scaled(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics graphics(&scaled);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(decoded, 0, 0, w, h);
  }
  delete decoded;
  stream->Release();
  return scaled.Clone(0, 0, w, h, PixelFormat32bppARGB);
}

// The stream does not own the block (FALSE), so the caller keeps and frees it. OleLoadPicture
// reads `length` bytes from it.
BOOL LoadImgFromHandle(HGLOBAL block, HBITMAP& bitmap, DWORD length) {
  try {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream))) return FALSE;
    IPicture* picture = nullptr;
    HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(length), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(hr) || !picture) return FALSE;
    OLE_HANDLE handle = 0;
    picture->get_Handle(&handle);
    // Our own copy: the picture's handle goes with the picture.
    auto copy = static_cast<HBITMAP>(CopyImage(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), IMAGE_BITMAP,
                                               0, 0, LR_CREATEDIBSECTION));
    picture->Release();
    if (!copy) return FALSE;
    // The caller's old bitmap is deleted only after a copy exists, so any failure leaves `bitmap`
    // as it was.
    if (bitmap) DeleteObject(bitmap);
    bitmap = copy;
    return TRUE;
  } catch (...) {
    WriteLog(Fmt("LoadImgFromHandle %s", LastErrorText().c_str()));
    return FALSE;
  }
}

BOOL LoadImgFromFile(const std::string& path, HBITMAP& bitmap) {
  try {
    DWORD length = 0;
    HGLOBAL block = ReadFileToBlock(path, length);
    if (!block) return FALSE;
    // The block is freed after decoding whether or not decoding succeeded, since LoadImgFromHandle
    // never takes it over.
    BOOL result = LoadImgFromHandle(block, bitmap, length);
    GlobalFree(block);
    return result;
  } catch (...) {
    WriteLog(Fmt("LoadImgFromFile %s", LastErrorText().c_str()));
    return FALSE;
  }
}

// Resource memory is not a global handle, so the bytes are copied into a movable global block that
// the stream over HGLOBAL can read; the block is freed after decoding.
BOOL LoadGifLogo(HBITMAP& bitmap) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, L"GIFLOGO", L"GIF");
  if (!found) return FALSE;
  HGLOBAL resource = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  const void* bytes = resource ? LockResource(resource) : nullptr;
  if (!bytes) return FALSE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return FALSE;
  memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  BOOL result = LoadImgFromHandle(block, bitmap, size);
  GlobalFree(block);
  return result;
}
