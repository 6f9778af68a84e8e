// What the user had on the clipboard before the picture hotkey took it: every
// format whose data can be copied, put back when no picture was pasted.
#pragma once

#include <windows.h>

#include <vector>

class ClipboardSnapshot {
 public:
  ClipboardSnapshot() = default;
  ~ClipboardSnapshot();
  ClipboardSnapshot(const ClipboardSnapshot&) = delete;
  ClipboardSnapshot& operator=(const ClipboardSnapshot&) = delete;

  // Copies every format of the clipboard that holds memory or an enhanced
  // metafile (bitmaps, palettes and private handles are left out; a bitmap
  // comes back from its CF_DIB). False when the clipboard could not be opened.
  bool Take();
  // Empties the clipboard and puts the copies back (owner `owner`); the
  // snapshot is then empty. False when the clipboard could not be opened.
  bool Restore(HWND owner);
  bool Empty() const { return items_.empty(); }

 private:
  struct Item {
    UINT format;
    HANDLE data;
  };
  void Release();
  std::vector<Item> items_;
};
