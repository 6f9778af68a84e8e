#include "mainwnd/bar_layout.h"

#include "skin/picture_info.h"
#include "skin/skin_layout.h"

namespace {

void ReadMoved(CXmlReader& reader, const char* name, SrcDst& piece, int dx, int dy) {
  ReadSrcDst(name, piece.src, piece.dst, reader);
  piece.dst = OffsetRect(piece.dst, dx, dy);
}

SkinRect Whole(int width, int height) { return {0, 0, width, height}; }

}  // namespace

void ReadBarSkin(CXmlReader& reader, const std::string& skinFolder, bool ownDraw, BarSkin& skin) {
  reader.Rewind();
  if (!reader.FindNext("config") || !reader.FindNextChild("bar")) return;
  reader.EnterElement();
  skin.chncover = SkinPicturePath(skinFolder, reader.GetAttribute("chncover"));
  skin.funccover = SkinPicturePath(skinFolder, reader.GetAttribute("funccover"));
  // Both variants stand in the section; only the chosen one is read.
  const char* variant = ownDraw ? "owndraw" : "normal";
  bool found = reader.FindNextChild(variant);
  if (found) {
    reader.EnterElement();
    skin.bg = SkinPicturePath(skinFolder, reader.GetAttribute("bg"));
    skin.exface = SkinPicturePath(skinFolder, reader.GetAttribute("exface"));
    skin.width = ReadNumber("width", reader);
    skin.height = ReadNumber("height", reader);
    skin.offx = ReadNumber("offx", reader);
    skin.offy = ReadNumber("offy", reader);
    skin.offyrich = ReadNumber("offyrich", reader);
    if (ownDraw) {
      ReadChildRect("face", skin.face, reader);
      ReadChildRect("exface", skin.exfaceRect, reader);
    }
    reader.LeaveElement();
  } else {
    skin.bg = skin.exface = skinFolder;
  }
  ReadChildRect("head", skin.head, reader);
  skin.head = OffsetRect(skin.head, skin.offx, skin.offy);
  ReadMoved(reader, "yu", skin.yu, skin.offx, skin.offy);
  ReadMoved(reader, "li", skin.li, skin.offx, skin.offy);
  ReadMoved(reader, "ling", skin.ling, skin.offx, skin.offy);
  ReadMoved(reader, "recommand", skin.recommand, skin.offx, skin.offy);
  ReadMoved(reader, "exskin", skin.exskin, skin.offx, skin.offy);
  ReadMoved(reader, "menu", skin.menu, skin.offx, skin.offy);
  ReadMoved(reader, "tray", skin.tray, skin.offx, skin.offy);
  reader.LeaveElement();
}

std::string BarDrawProblem(CXmlReader& reader, const std::string& skinFolder, bool ownDraw) {
  BarSkin skin;
  ReadBarSkin(reader, skinFolder, ownDraw, skin);
  for (const std::string* picture : {&skin.bg, &skin.chncover, &skin.funccover}) {
    if (picture->empty() || *picture == skinFolder) continue;  // not named (a skin without a bar section)
    PictureFormat format = ReadPictureFile(*picture).format;
    if (format == PictureFormat::Missing) return "picture " + *picture + " is missing";
    if (!IsPicture(format)) return "picture " + *picture + " does not decode";
  }
  return "";
}

PieceList BarPieces(const BarSkin& skin, bool ownDraw, int mode, int faceWidth, int faceHeight) {
  PieceList pieces;
  if (ownDraw) pieces.Set(0, {kPicFace, Whole(faceWidth, faceHeight), skin.face});
  pieces.Set(1, {kPicBg, Whole(skin.width, skin.height), Whole(skin.width, skin.height)});
  const SrcDst* channel = mode == kModeChat ? &skin.yu : mode == kModeGift ? &skin.li : mode == kModeRing ? &skin.ling : nullptr;
  if (channel) pieces.Set(2, {kPicChnCover, channel->src, channel->dst});
  else pieces.Set(2, FramePiece{});
  return pieces;
}

FramePiece BarHoverPiece(const BarSkin& skin, int area, int exfaceWidth, int exfaceHeight) {
  switch (area) {
    case kAreaChat: return {kPicChnCover, skin.yu.src, skin.yu.dst};
    case kAreaGift: return {kPicChnCover, skin.li.src, skin.li.dst};
    case kAreaRing: return {kPicChnCover, skin.ling.src, skin.ling.dst};
    case kAreaRecommend: return {kPicFuncCover, skin.recommand.src, skin.recommand.dst};
    case kAreaMenu: return {kPicFuncCover, skin.menu.src, skin.menu.dst};
    case kAreaSkin: return {kPicFuncCover, skin.exskin.src, skin.exskin.dst};
    case kAreaTray: return {kPicFuncCover, skin.tray.src, skin.tray.dst};
    case kAreaFace:
    case kAreaExFace: return {kPicExFace, Whole(exfaceWidth, exfaceHeight), skin.exfaceRect};
    default: return {};
  }
}

std::vector<HotArea> BarHotAreas(const BarSkin& skin, int exfaceWidth, int exfaceHeight) {
  auto area = [&](int id, const SkinRect& rect, AreaCursor cursor, const char* tip, uint32_t onlyAfter = 0) {
    bool face = id == kAreaFace || id == kAreaExFace;
    return HotArea{id, rect, cursor, tip, BarHoverPiece(skin, id, exfaceWidth, exfaceHeight), onlyAfter, face};
  };
  return {
      area(kAreaHead, skin.head, AreaCursor::SizeAll, ""),
      area(kAreaChat, skin.yu.dst, AreaCursor::None, "图聊"),
      area(kAreaGift, skin.li.dst, AreaCursor::None, "图礼"),
      area(kAreaRing, skin.ling.dst, AreaCursor::None, "铃歌"),
      area(kAreaRecommend, skin.recommand.dst, AreaCursor::None, "点击拷贝地址，发送给好友"),
      area(kAreaMenu, skin.menu.dst, AreaCursor::None, "主菜单"),
      area(kAreaSkin, skin.exskin.dst, AreaCursor::None, "换肤"),
      area(kAreaTray, skin.tray.dst, AreaCursor::None, "最小化"),
      area(kAreaExFace, skin.exfaceRect, AreaCursor::Hand, "替换头像", (1u << kAreaFace) | (1u << kAreaExFace)),
      area(kAreaFace, skin.face, AreaCursor::SizeAll, ""),
  };
}

void BarDefaultPlace(const SkinRect& work, const BarSkin& skin, int& x, int& y) {
  x = work.right - skin.width - 225;
  y = work.bottom - skin.height - 30;
}

bool BarOutsideWork(const SkinRect& work, const SkinRect& window) {
  auto inside = [&](int x, int y) { return x >= work.left && x <= work.right && y >= work.top && y <= work.bottom; };
  return !(inside(window.left, window.top) && inside(window.right, window.bottom));
}

void DockedPlace(const BarSkin& skin, int clientX, int clientY, int childHeight, int& x, int& y) {
  x = clientX + skin.offx;
  y = clientY + skin.offyrich - childHeight;
}

void MainMenuPlace(const BarSkin& skin, const SkinRect& window, int itemWidth, int totalHeight, int& x, int& y) {
  x = window.left + skin.menu.dst.right - itemWidth;
  y = window.top + skin.offy - totalHeight;
}
