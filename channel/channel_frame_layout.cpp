/*
 * Reads the "channel" section for one channel and turns it into the frame's pieces, its close hot
 * area and its docked place. ChannelFramePlace and MainWindowPlaceForFrame undo each other for the
 * same offsets.
 */
#include "channel/channel_frame_layout.h"

void ReadChannelFrameSkin(CXmlReader& reader, const std::string& skinFolder, int channel, ChannelFrameSkin& skin) {
  // Rewinds so the search starts from the file's top, whatever was read before.
  reader.Rewind();
  if (!reader.FindNext("config") || !reader.FindNextChild("channel")) {
    skin = ChannelFrameSkin{};
    return;
  }
  reader.EnterElement();
  skin.buttonmini = SkinPicturePath(skinFolder, reader.GetAttribute("buttonmini"));
  skin.width = ReadNumber("width", reader);
  skin.height = ReadNumber("height", reader);
  ReadButton("close", skin.close, reader);
  // "li" for the gift channel, "yu" otherwise. If that child is missing, bg, title and the title
  // rectangles keep their earlier values.
  if (reader.FindNextChild(channel == kChannelGift ? "li" : "yu")) {
    reader.EnterElement();
    skin.bg = SkinPicturePath(skinFolder, reader.GetAttribute("bg"));
    skin.title = SkinPicturePath(skinFolder, reader.GetAttribute("title"));
    ReadSrcDst("title", skin.titleSrc, skin.titleDst, reader);
    reader.LeaveElement();
  }
  reader.LeaveElement();
}

PieceList ChannelFramePieces(const ChannelFrameSkin& skin) {
  SkinRect whole{0, 0, skin.width, skin.height};
  PieceList pieces;
  pieces.Set(0, {kChnPicBg, whole, whole});
  pieces.Set(1, {kChnPicClose, skin.close.normal, skin.close.dst});
  pieces.Set(2, {kChnPicTitle, skin.titleSrc, skin.titleDst});
  return pieces;
}

std::vector<HotArea> ChannelFrameHotAreas(const ChannelFrameSkin& skin) {
  HotArea close;
  close.id = kChnAreaClose;
  close.rect = skin.close.dst;
  close.hoverPiece = {kChnPicClose, skin.close.hover, skin.close.dst};
  return {close};
}

// The frame's bottom sits at the main window's top + offy. For example, main at (100, 500) with
// offx 10, offy 0 and height 40 gives (110, 460, 110 + width, 500). MainWindowPlaceForFrame gives
// back (100, 500).
SkinRect ChannelFramePlace(const ChannelFrameSkin& skin, const SkinRect& mainWindow, int offx, int offy) {
  int left = mainWindow.left + offx;
  int bottom = mainWindow.top + offy;
  return {left, bottom - skin.height, left + skin.width, bottom};
}

void MainWindowPlaceForFrame(const SkinRect& frame, int offx, int offy, int& x, int& y) {
  x = frame.left - offx;
  y = frame.bottom - offy;
}
