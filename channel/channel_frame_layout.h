// The channel frame without the window: its skin section (background, title
// and close button of one channel), its pieces, its hot area and where it
// stands docked on the main window.
#pragma once

#include <string>
#include <vector>

#include "skin/frame_layout.h"
#include "skin/skin_layout.h"
#include "xml/xml_reader.h"

// Channels of a frame and its panel.
enum ChannelKind { kChannelChat = 0, kChannelGift = 1 };

// Pictures of the channel frame, as picture ids of its pieces.
enum ChannelFramePicture { kChnPicNone = 0, kChnPicBg, kChnPicTitle, kChnPicClose, kChnPicCount };

// Hot areas of the channel frame (0: anywhere else, a drag handle).
enum ChannelFrameArea { kChnAreaNone = 0, kChnAreaClose = 3 };

// Section "channel" of the layout file as the frame reads it.
struct ChannelFrameSkin {
  std::string bg, title, buttonmini;  // picture paths (skin folder + attribute)
  int width = 0, height = 0;
  SkinButton close;
  SkinRect titleSrc, titleDst;
};

// Reads section "channel" for `channel` (its child "yu" or "li"). A missing
// "config" or "channel" leaves `skin` empty: no pictures, size 0.
void ReadChannelFrameSkin(CXmlReader& reader, const std::string& skinFolder, int channel, ChannelFrameSkin& skin);

// The three base pieces: background, close button (normal), title.
PieceList ChannelFramePieces(const ChannelFrameSkin& skin);
// The hot areas: the close button (hover piece over it) and nothing else;
// everywhere else the frame is a drag handle.
std::vector<HotArea> ChannelFrameHotAreas(const ChannelFrameSkin& skin);

// Where a docked frame of `skin` stands for the main window's rectangle:
// left at the main window's left + offx, bottom at its top + offy.
SkinRect ChannelFramePlace(const ChannelFrameSkin& skin, const SkinRect& mainWindow, int offx, int offy);
// Where the main window goes (top-left) when the frame stands at `frame`.
void MainWindowPlaceForFrame(const SkinRect& frame, int offx, int offy, int& x, int& y);
