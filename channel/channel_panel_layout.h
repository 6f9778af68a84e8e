// The channel panel without the window: its skin section (key colour, button
// pictures, the page view's and the input box's places, the four buttons, the
// waiting picture), its prompt texts and its fixed numbers.
#pragma once

#include <cstdint>
#include <string>

#include "channel/candidate_strip_layout.h"
#include "channel/channel_frame_layout.h"
#include "skin/skin_layout.h"
#include "xml/xml_reader.h"

// Section "channel" of the layout file as the panel reads it.
struct ChannelPanelSkin {
  uint32_t transkey = 0;           // the key colour (COLORREF)
  std::string buttonmap;           // copy, save and replace-text buttons' picture
  std::string buttonsend;          // the send button's picture
  SkinRect web, txtbox;            // page view and input box
  SkinButton bnsend, bncopy, bnsave, bnextxt;
  std::string loading;             // the "loading" attribute of "yu" / "li" (relative to the skin folder)
  CandidateStripSkin candidates;   // the strip of further pictures (none when the skin has no element)
};

// Reads the panel's part of section "channel" for `channel`. A missing
// "config" or "channel" reads nothing more (the key colour stays as read).
void ReadPanelSkin(CXmlReader& reader, const std::string& skinFolder, int channel, ChannelPanelSkin& skin);

// The input box's prompt: "请输入一句话！" / "请输入礼物名称！".
const char* PanelHintText(int channel);

// The input box takes at most this many characters.
inline constexpr int kPanelInputLimit = 15;

