/*
 * Reads the replace-text and copy settings dialogs' sections, builds their background pieces and
 * the close hot area, and places a dialog on its owner. Each frame reader enters its section
 * through EnterDialogSection and leaves it. The panel readers rewind themselves and read the key
 * colour before looking for the section.
 */
#include "channel/dialog_layout.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Rewinds, and on true leaves the reader inside the section; the caller must call LeaveElement.
bool EnterDialogSection(CXmlReader& reader, const char* name) {
  reader.Rewind();
  if (!reader.FindNext("config") || !reader.FindNextChild(name)) return false;
  reader.EnterElement();
  return true;
}

// The same size, moved to the origin.
SkinRect Whole(const SkinRect& r) { return {0, 0, r.Width(), r.Height()}; }

}  // namespace

bool ReadExtxtSkin(CXmlReader& reader, const std::string& folder, ExtxtSkin& skin) {
  if (!EnterDialogSection(reader, "extxtdialog")) return false;
  skin.bg = SkinPicturePath(folder, reader.GetAttribute("bg"));
  skin.dialog = ReadRect(reader);
  skin.close = SkinPicturePath(folder, reader.GetAttribute("close"));
  // Both an attribute and a child element are named "close": one gives the picture, the other its
  // place.
  ReadChildRect("close", skin.closeRect, reader);
  reader.LeaveElement();
  return true;
}

void ReadExtxtPanelSkin(CXmlReader& reader, const std::string& folder, ExtxtPanelSkin& skin) {
  reader.Rewind();
  if (!reader.FindNext("config")) return;
  skin.transkey = ReadColour("transkey", reader);
  if (!reader.FindNextChild("extxtdialog")) return;
  reader.EnterElement();
  skin.btnqd = SkinPicturePath(folder, reader.GetAttribute("btnqd"));
  ReadChildRect("txtbox", skin.txtbox, reader);
  ReadButton("bnqd", skin.bnqd, reader);
  reader.LeaveElement();
}

PieceList ExtxtPieces(const ExtxtSkin& skin) {
  PieceList pieces;
  // One piece: the whole background picture over the whole dialog, at its own origin.
  pieces.Set(0, {kExtxtPicBg, Whole(skin.dialog), Whole(skin.dialog)});
  return pieces;
}

std::vector<HotArea> ExtxtHotAreas(const ExtxtSkin& skin) {
  HotArea close;
  close.id = kExtxtAreaClose;
  close.rect = skin.closeRect;
  close.cursor = AreaCursor::None;
  // The pointed-at look: the whole close picture over the button's place.
  close.hoverPiece = {kExtxtPicClose, Whole(skin.closeRect), skin.closeRect};
  return {close};
}

std::string ExtxtPromptText(int maximumLength) {
  char text[32];
  std::snprintf(text, sizeof text, "字数不可超过%d", maximumLength);
  return text;
}

int ExtxtMaximumLength(const std::string& text) {
  int length = std::atoi(text.c_str());
  // Non-numeric, zero or negative text falls back to 15; "20x" gives 20.
  return length > 0 ? length : 15;
}

bool ReadCopySetSkin(CXmlReader& reader, const std::string& folder, int channel, CopySetSkin& skin) {
  if (!EnterDialogSection(reader, "copydialog")) return false;
  // Channel 0 takes "bg"; any other channel takes "bg1".
  skin.bg = SkinPicturePath(folder, reader.GetAttribute(channel == 0 ? "bg" : "bg1"));
  skin.dialog = ReadRect(reader);
  ReadChildRect("hkhelp", skin.hkhelp, reader);
  ReadChildRect("hkdef", skin.hkdef, reader);
  reader.LeaveElement();
  return true;
}

void ReadCopySetPanelSkin(CXmlReader& reader, const std::string& folder, CopySetPanelSkin& skin) {
  reader.Rewind();
  if (!reader.FindNext("config")) return;
  skin.transkey = ReadColour("transkey", reader);
  if (!reader.FindNextChild("copydialog")) return;
  reader.EnterElement();
  skin.btnqd = SkinPicturePath(folder, reader.GetAttribute("btnqd"));
  ReadChildRect("check", skin.check, reader);
  ReadButton("btnqd", skin.button, reader);
  reader.LeaveElement();
}

PieceList CopySetPieces(const CopySetSkin& skin) {
  PieceList pieces;
  pieces.Set(0, {kCopyPicBg, Whole(skin.dialog), Whole(skin.dialog)});
  return pieces;
}

CopySetLink CopySetLinkAt(const CopySetSkin& skin, int channel, int x, int y) {
  // Only channel 0 has links. "hkhelp" is tested first, so where the two overlap, help wins.
  if (channel != 0) return kCopyLinkNone;
  if (RectContains(skin.hkhelp, x, y)) return kCopyLinkHelp;
  if (RectContains(skin.hkdef, x, y)) return kCopyLinkHotkeys;
  return kCopyLinkNone;
}

SkinRect DialogPlace(const SkinRect& dialog, const SkinRect& owner) {
  // For example, dialog (20, 30, 220, 130) and owner (100, 100, …) give (120, 130, 320, 230).
  return OffsetRect(Whole(dialog), owner.left + dialog.left, owner.top + dialog.top);
}
