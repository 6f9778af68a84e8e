// The two small dialogs of a channel panel without their windows: the
// replace-text dialog ("extxtdialog") and the copy settings dialog
// ("copydialog"), their skin sections, pieces and places.
#pragma once

#include <cstdint>
#include <string>

#include "skin/frame_layout.h"
#include "skin/skin_layout.h"
#include "xml/xml_reader.h"

// Pictures of the replace-text frame.
enum ExtxtPicture { kExtxtPicNone = 0, kExtxtPicBg, kExtxtPicClose };
// The replace-text frame's hot part: its close button.
inline constexpr int kExtxtAreaClose = 3;

struct ExtxtSkin {
  std::string bg, close;  // picture paths
  SkinRect dialog;        // left and top: offset from the channel panel's top-left corner
  SkinRect closeRect;
};
struct ExtxtPanelSkin {
  uint32_t transkey = 0;
  std::string btnqd;  // the OK button's picture
  SkinRect txtbox;
  SkinButton bnqd;
};

// Section "config"/"extxtdialog". False (nothing changes) when either is missing.
bool ReadExtxtSkin(CXmlReader& reader, const std::string& skinFolder, ExtxtSkin& skin);
// The panel's part; the key colour is read even when "extxtdialog" is missing.
void ReadExtxtPanelSkin(CXmlReader& reader, const std::string& skinFolder, ExtxtPanelSkin& skin);
PieceList ExtxtPieces(const ExtxtSkin& skin);
std::vector<HotArea> ExtxtHotAreas(const ExtxtSkin& skin);

// The input box's prompt: "字数不可超过%d" with the maximum length.
std::string ExtxtPromptText(int maximumLength);
// The maximum length text of the last picture gift reply as a number; 15
// when it holds none.
int ExtxtMaximumLength(const std::string& text);

// Pictures of the copy settings frame.
enum CopySetPicture { kCopyPicNone = 0, kCopyPicBg };

struct CopySetSkin {
  std::string bg;  // "bg" for picture chat, "bg1" for picture gift
  SkinRect dialog;
  SkinRect hkhelp, hkdef;
};
struct CopySetPanelSkin {
  uint32_t transkey = 0;
  std::string btnqd;
  SkinRect check;
  SkinButton button;
};

// Section "config"/"copydialog" for channel 0 (chat) or 1 (gift). False
// (nothing changes) when either is missing.
bool ReadCopySetSkin(CXmlReader& reader, const std::string& skinFolder, int channel, CopySetSkin& skin);
void ReadCopySetPanelSkin(CXmlReader& reader, const std::string& skinFolder, CopySetPanelSkin& skin);
PieceList CopySetPieces(const CopySetSkin& skin);

// Where a link of the copy settings frame lies under a point: 1 help, 2
// hotkey settings, 0 none (always 0 on the picture gift channel).
enum CopySetLink { kCopyLinkNone = 0, kCopyLinkHelp = 1, kCopyLinkHotkeys = 2 };
CopySetLink CopySetLinkAt(const CopySetSkin& skin, int channel, int x, int y);

// A dialog's place: its skin rectangle moved by the owner's top-left corner.
SkinRect DialogPlace(const SkinRect& dialog, const SkinRect& owner);
