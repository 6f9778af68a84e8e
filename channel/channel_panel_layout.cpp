/*
 * Fills the panel's skin from "config" and its "channel" child: key colour, button pictures,
 * rectangles, buttons, candidate strip and the waiting picture's attribute. A missing section
 * stops the reading, leaving later fields as they were.
 */
#include "channel/channel_panel_layout.h"

void ReadPanelSkin(CXmlReader& reader, const std::string& skinFolder, int channel, ChannelPanelSkin& skin) {
  reader.Rewind();
  if (!reader.FindNext("config")) return;
  skin.transkey = ReadColour("transkey", reader);
  if (!reader.FindNextChild("channel")) return;
  reader.EnterElement();
  skin.buttonmap = SkinPicturePath(skinFolder, reader.GetAttribute("buttonmap"));
  skin.buttonsend = SkinPicturePath(skinFolder, reader.GetAttribute("buttonsend"));
  ReadChildRect("web", skin.web, reader);
  ReadChildRect("txtbox", skin.txtbox, reader);
  ReadButton("bnsend", skin.bnsend, reader);
  ReadButton("bncopy", skin.bncopy, reader);
  ReadButton("bnsave", skin.bnsave, reader);
  ReadButton("bnextxt", skin.bnextxt, reader);
  // Read after the buttons and before "yu"/"li". Each lookup searches on from the reader's child
  // position, so this order follows the children's order.
  ReadCandidateStripSkin(reader, skinFolder, skin.candidates);
  if (reader.FindNextChild(channel == kChannelGift ? "li" : "yu")) {
    reader.EnterElement();
    skin.loading = reader.GetAttribute("loading");
    reader.LeaveElement();
  }
  reader.LeaveElement();
}

const char* PanelHintText(int channel) { return channel == kChannelGift ? "请输入礼物名称！" : "请输入一句话！"; }
