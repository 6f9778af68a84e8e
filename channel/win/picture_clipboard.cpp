/*
 * Puts one picture file on the clipboard in three formats: a 24-bit DIB of the picture flattened
 * on white, an HTML fragment text, and PNG bytes. The PNG bytes are the file itself when it is
 * already a PNG; otherwise GDI+ encodes them. The clipboard is first emptied in its own open and
 * close. The picture is then decoded and the file read, and all three items are set during a
 * second open. CopyImage applies this to the first downloaded file and logs any failure.
 */
#include "channel/win/picture_clipboard.h"

#include <shlwapi.h>

#include <cstring>

#include "channel/clipboard_html.h"
#include "channel/win/picture_decode.h"
#include "common/log.h"
#include "common/read_file.h"
#include "common/syserror.h"
#include "win/afx.h"

namespace {

HGLOBAL GlobalCopy(const void* data, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  std::memcpy(GlobalLock(memory), data, size);
  GlobalUnlock(memory);
  return memory;
}

// A bottom-up 24-bit device-independent bitmap of the flattened picture.
HGLOBAL MakeDib(Gdiplus::Bitmap& flat) {
  const UINT w = flat.GetWidth(), h = flat.GetHeight();
  Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  Gdiplus::BitmapData data;
  if (flat.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok) return nullptr;
  // Each DIB row is padded to a multiple of four bytes. For example, width 5 gives 15 bytes, and
  // (15 + 3) & ~3 = 16.
  const size_t stride = (w * 3 + 3) & ~3u;
  // The pixels follow the header directly, because a 24-bit BI_RGB bitmap has no colour table. Row
  // padding stays zero from the string's fill.
  std::string dib(sizeof(BITMAPINFOHEADER) + stride * h, '\0');
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = static_cast<LONG>(w);
  header->biHeight = static_cast<LONG>(h);
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  header->biSizeImage = static_cast<DWORD>(stride * h);
  // A positive biHeight means the rows run bottom-up, so GDI+ row y goes to DIB row h-1-y. Only
  // w*3 bytes of each row are copied, because data.Stride can differ from the DIB's stride.
  for (UINT y = 0; y < h; ++y)
    std::memcpy(dib.data() + sizeof(BITMAPINFOHEADER) + (h - 1 - y) * stride,
                static_cast<const char*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride, w * 3);
  flat.UnlockBits(&data);
  return GlobalCopy(dib.data(), dib.size());
}

bool PngEncoder(CLSID& clsid) {
  UINT count = 0, size = 0;
  // The first call gives the byte size of the whole codec table, strings included, so the buffer
  // is sized from size and not from count.
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::string buffer(size, '\0');
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i)
    if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  return false;
}

// The picture as PNG bytes: a PNG file as it is, anything else encoded.
HGLOBAL MakePng(const std::string& fileBytes, Gdiplus::Bitmap& picture) {
  // The first eight bytes are compared with the PNG signature; a file shorter than eight bytes
  // never matches.
  if (fileBytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) return GlobalCopy(fileBytes.data(), fileBytes.size());
  CLSID png;
  IStream* stream = SHCreateMemStream(nullptr, 0);
  if (!stream) return nullptr;
  HGLOBAL result = nullptr;
  STATSTG stat = {};
  if (PngEncoder(png) && picture.Save(stream, &png, nullptr) == Gdiplus::Ok &&
      SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER zero = {};
    ULONG read = 0;
    // Writing moved the stream's position to its end, so it is rewound before the encoded bytes
    // are read back.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) && read == bytes.size())
      result = GlobalCopy(bytes.data(), bytes.size());
  }
  stream->Release();
  return result;
}

}  // namespace

bool PutPictureOnClipboard(HWND owner, const std::string& gbkPicturePath, std::string& error) {
  if (!OpenClipboard(owner)) {
    error = LastErrorText();
    if (error.empty()) error = "the clipboard cannot be opened";
    return false;
  }
  // The old contents are gone even when the picture then fails to load.
  EmptyClipboard();
  CloseClipboard();

  std::string bytes;
  std::unique_ptr<Gdiplus::Bitmap> picture = DecodePictureFile(gbkPicturePath);
  std::unique_ptr<Gdiplus::Bitmap> flat = picture ? FlattenOnWhite(*picture) : nullptr;
  // On failure here the clipboard is left empty.
  if (!flat || !ReadWholeFile(gbkPicturePath, bytes)) {
    error = "the picture cannot be read: " + gbkPicturePath;
    return false;
  }
  const std::string html = HtmlClipboardText(gbkPicturePath);
  struct Item {
    UINT format;
    HGLOBAL data;
  } items[] = {
      {CF_DIB, MakeDib(*flat)},
      {RegisterClipboardFormatW(L"HTML Format"), GlobalCopy(html.c_str(), html.size() + 1)},
      {RegisterClipboardFormatW(L"PNG"), MakePng(bytes, *picture)},
  };
  bool ok = OpenClipboard(owner) != FALSE;
  if (!ok) error = LastErrorText();
  for (Item& item : items) {
    // Once opening or any item fails, ok stays false. Every later handle is then freed instead of
    // set, but items already set stay on the clipboard. Only the first failure is kept in error,
    // and a null item is reported as "out of memory".
    if (ok && item.data && SetClipboardData(item.format, item.data)) continue;  // the clipboard owns it now
    if (ok && error.empty()) error = item.data ? LastErrorText() : "out of memory";
    ok = false;
    if (item.data) GlobalFree(item.data);
  }
  CloseClipboard();
  return ok;
}

bool CopyImage(HWND owner, const std::vector<std::string>& downloadedFiles) {
  if (downloadedFiles.empty() || !PathFileExistsW(Wide(downloadedFiles.front()).c_str())) return false;
  std::string error;
  if (PutPictureOnClipboard(owner, downloadedFiles.front(), error)) return true;
  WriteLog(Fmt("CopyImage %s", error.c_str()));
  return false;
}
