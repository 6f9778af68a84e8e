#include "im/win/clipboard_snapshot.h"

#include <cstring>

namespace {

// Another program may hold the clipboard for a moment.
bool OpenClipboardSoon(HWND owner) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(20);
  }
  return false;
}

bool IsHandleFormat(UINT format) {
  switch (format) {
    case CF_BITMAP: case CF_DSPBITMAP: case CF_PALETTE: case CF_METAFILEPICT: case CF_DSPMETAFILEPICT:
    case CF_OWNERDISPLAY:
      return true;
    default:
      return (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) ||
             (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST);
  }
}

HANDLE CopyOf(UINT format, HANDLE data) {
  if (format == CF_ENHMETAFILE || format == CF_DSPENHMETAFILE)
    return CopyEnhMetaFileW(static_cast<HENHMETAFILE>(data), nullptr);
  const SIZE_T size = GlobalSize(data);
  const void* from = size ? GlobalLock(data) : nullptr;
  if (!from) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (void* to = copy ? GlobalLock(copy) : nullptr) {
    std::memcpy(to, from, size);
    GlobalUnlock(copy);
  }
  GlobalUnlock(data);
  return copy;
}

void Free(UINT format, HANDLE data) {
  if (format == CF_ENHMETAFILE || format == CF_DSPENHMETAFILE) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
  else GlobalFree(data);
}

}  // namespace

ClipboardSnapshot::~ClipboardSnapshot() { Release(); }

void ClipboardSnapshot::Release() {
  for (const Item& item : items_) Free(item.format, item.data);
  items_.clear();
}

bool ClipboardSnapshot::Take() {
  Release();
  if (!OpenClipboardSoon(nullptr)) return false;
  for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
    if (IsHandleFormat(format)) continue;
    HANDLE data = GetClipboardData(format);
    if (HANDLE copy = data ? CopyOf(format, data) : nullptr) items_.push_back({format, copy});
  }
  CloseClipboard();
  return true;
}

bool ClipboardSnapshot::Restore(HWND owner) {
  if (!OpenClipboardSoon(owner)) return false;
  EmptyClipboard();
  for (const Item& item : items_) {
    if (!SetClipboardData(item.format, item.data)) Free(item.format, item.data);  // the clipboard owns it otherwise
  }
  items_.clear();
  CloseClipboard();
  return true;
}
