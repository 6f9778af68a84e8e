/*
 * Reads the selection dialog's section of the skin XML and lays out the installed skins as stacked
 * rows with a scroll bar. ReadExskinSkin runs first, because it derives the arrow and rail
 * rectangles that the scroll code uses. AddSkinEntry stacks rows through list.running.
 * UpdateScrollMetrics then derives the slider height and unit from the last row and clamps the
 * offset. ArrowScroll, WheelScroll, SliderRect and ExskinHotAreas use that offset, which is in
 * slider pixels; the rows move by offset times unit list pixels.
 */
#include "skin/exskin_layout.h"

#include <algorithm>

bool ReadExskinSkin(CXmlReader& reader, const std::string& folder, ExskinSkin& skin) {
  // Reading starts from the document's start, whatever an earlier read left.
  reader.Rewind();
  // Returns before any field is written, so a missing section leaves skin as it was.
  if (!reader.FindNext("config") || !reader.FindNextChild("exskindialog")) return false;
  reader.EnterElement();
  auto picture = [&](const char* name) { return SkinPicturePath(folder, reader.GetAttribute(name)); };
  skin.bg = picture("bg");
  skin.title = picture("title");
  skin.label = picture("label");
  skin.buttonmini = picture("buttonmini");
  skin.head = picture("head");
  skin.radio = picture("radio");
  skin.mask = picture("mask");
  skin.scroll = picture("scroll");
  skin.width = ReadNumber("width", reader);
  skin.height = ReadNumber("height", reader);
  skin.start = ReadNumber("start", reader);
  skin.end = ReadNumber("end", reader);
  ReadButton("close", skin.close, reader);
  ReadButton("head", skin.head_, reader);
  ReadSrcDst("title", skin.titleSrc, skin.titleDst, reader);
  ReadSrcDst("label", skin.labelSrc, skin.labelDst, reader);
  ReadChildRect("tabnormal", skin.tabnormal, reader);
  ReadChildRect("client", skin.client, reader);
  // The radio and scroll children are read only when present; otherwise their rectangles keep
  // their old values.
  if (reader.FindNextChild("radio")) {
    reader.EnterElement();
    ReadChildRect("checked", skin.radioChecked, reader);
    ReadChildRect("normal", skin.radioNormal, reader);
    reader.LeaveElement();
  }
  if (reader.FindNextChild("scroll")) {
    reader.EnterElement();
    ReadButton("uparrow", skin.up, reader);
    ReadButton("downarrow", skin.down, reader);
    ReadButton("slide", skin.slide, reader);
    ReadChildRect("rail", skin.rail, reader);
    ReadChildRect("pattern", skin.pattern, reader);
    reader.LeaveElement();
  }
  reader.LeaveElement();
  const SkinRect& c = skin.client;
  int wU = skin.up.normal.Width(), hU = skin.up.normal.Height(), hD = skin.down.normal.Height();
  // The arrows sit at the client's right edge: the up arrow just above the client, the down arrow
  // just below it, and the rail in between. For example, client {10,40,200,300} with a 16x12 up
  // arrow and a 12-pixel-tall down arrow gives up {184,28,200,40}, down {184,300,200,312} and rail
  // {184,40,200,300}.
  skin.upDst = {c.right - wU, c.top - hU, c.right, c.top};
  skin.downDst = {c.right - wU, c.bottom, c.right, c.bottom + hD};
  skin.railDst = {c.right - wU, c.top, c.right, c.bottom};
  return true;
}

// The key colour comes from config itself. If only exskindialog is missing, the key is still set
// and the button is left untouched.
void ReadExskinPanelSkin(CXmlReader& reader, const std::string& folder, ExskinPanelSkin& skin) {
  reader.Rewind();
  if (!reader.FindNext("config")) return;
  skin.key = ReadColour("transkey", reader);
  reader.Rewind();
  if (!reader.FindNext("config") || !reader.FindNextChild("exskindialog")) return;
  reader.EnterElement();
  skin.btnqd = SkinPicturePath(folder, reader.GetAttribute("btnqd"));
  ReadButton("bnqd", skin.bnqd, reader);
  reader.LeaveElement();
}

void AddSkinEntry(SkinList& list, const ExskinSkin& skin, const std::string& folder, int w, int h) {
  if (w <= 0) return;
  // The preview is scaled to the width between start and end, keeping its aspect. For example,
  // w=200, h=150, start=20, end=180 gives scaled 120, a row 140 tall, and running grows by 140.
  int scaled = static_cast<int>(static_cast<double>(h) * (skin.end - skin.start) / w);
  int y = list.running;
  SkinListEntry entry;
  entry.folder = folder;
  entry.previewWidth = w;
  entry.previewHeight = h;
  entry.row = {skin.client.left, skin.client.top + y, skin.client.right,
               skin.client.top + y + scaled + 2 * kSkinListMargin};
  entry.picture = {skin.start, skin.client.top + y + kSkinListMargin, skin.end,
                   skin.client.top + y + kSkinListMargin + scaled};
  list.entries.push_back(entry);
  list.running += scaled + 2 * kSkinListMargin;
  list.bottom = entry.row.bottom;
}

// Drops the last path component and the one before it, keeping the trailing backslash.
// "C:\\x\\skin\\default" gives "C:\\x\\". The result is empty when there are fewer than two
// backslashes.
std::string SkinRootOf(const std::string& active) {
  size_t last = active.rfind('\\');
  if (last == std::string::npos) return "";
  std::string rest = active.substr(0, last);
  size_t cut = rest.rfind('\\');
  return cut == std::string::npos ? "" : rest.substr(0, cut + 1);
}

int SyncSkinSelection(SkinList& shown, SkinList& other, const std::string& active) {
  int pointed = -1;
  for (size_t i = 0; i < shown.entries.size(); ++i) {
    shown.entries[i].selected = shown.entries[i].folder == active;
    if (shown.entries[i].selected) pointed = static_cast<int>(i);
  }
  for (SkinListEntry& entry : other.entries) entry.selected = false;
  return pointed;
}

void UpdateScrollMetrics(const ExskinSkin& skin, SkinList& list, ScrollMetrics& m) {
  int c = skin.client.Height();
  // For example, a client 260 tall with rows ending at top+520 gives ratio 2, slider 130 and unit
  // (520-260)/(260-130)+1 = 3, with the offset clamped to [0,130].
  int bottom = list.entries.empty() ? 0 : list.entries.back().row.bottom;
  list.bottom = bottom;
  int h = bottom - skin.client.top;
  double ratio = c > 0 ? static_cast<double>(h) / c : 0;
  if (ratio > 1) {
    m.needed = true;
    m.slider = static_cast<int>(c / ratio + 0.5);
  } else {
    m.needed = false;
  }
  // The slider is never shorter than the grip pattern.
  m.slider = std::max(m.slider, skin.pattern.Height());
  // A slider as tall as the client leaves no room to move: one list pixel per slider pixel then.
  m.unit = c > m.slider ? static_cast<int>(static_cast<double>(h - c) / (c - m.slider) + 1) : 1;
  // Without scrolling, the offset resets to 0.
  list.offset = m.needed ? std::clamp(list.offset, 0, std::max(0, c - m.slider)) : 0;
}

SkinRect SliderRect(const ExskinSkin& skin, const ScrollMetrics& m, int offset) {
  if (!m.needed) return {};
  return {skin.upDst.left, skin.client.top + offset, skin.upDst.right, skin.client.top + offset + m.slider};
}

// Centres the grip pattern on the slider. Halving is integer, so an odd-sized pattern comes out
// one pixel smaller, e.g. 7 wide gives 6.
SkinRect PatternRect(const ExskinSkin& skin, const SkinRect& s) {
  if (RectEmpty(s)) return {};
  int cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
  int w = skin.pattern.Width(), h = skin.pattern.Height();
  return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

bool SliderBetweenArrows(const ExskinSkin& skin, const SkinRect& s) {
  return s.top >= skin.upDst.bottom && s.bottom <= skin.downDst.top;
}

int ArrowScroll(const ExskinSkin& skin, const SkinList& list, const ScrollMetrics& m, int direction) {
  if (list.entries.empty()) return list.offset;
  // One press moves by the client height divided by the number of rows, e.g. 260/4 = 65 slider
  // pixels.
  int step = skin.client.Height() / static_cast<int>(list.entries.size());
  return std::clamp(list.offset + direction * step, 0, std::max(0, m.Range(skin)));
}

int WheelScroll(const ExskinSkin& skin, const SkinList& list, const ScrollMetrics& m, int delta) {
  // Positive delta scrolls up by delta/20 pixels, e.g. 120 gives 6. A delta below 20 in size moves
  // nothing.
  return std::clamp(list.offset - delta / 20, 0, std::max(0, m.Range(skin)));
}

PieceList ExskinBasePieces(const ExskinSkin& skin, int tab) {
  SkinRect whole{0, 0, skin.width, skin.height};
  PieceList pieces;
  pieces.Set(0, {kExPicBg, whole, whole});
  pieces.Set(1, {kExPicClose, skin.close.normal, skin.close.dst});
  pieces.Set(2, {kExPicTitle, skin.titleSrc, skin.titleDst});
  pieces.Set(3, {kExPicLabel, skin.labelSrc, skin.labelDst});
  // The head strip shows its hover look when tab is 1.
  pieces.Set(4, {kExPicHead, tab == 1 ? skin.head_.hover : skin.head_.normal, skin.head_.dst});
  return pieces;
}

std::vector<HotArea> ExskinHotAreas(const ExskinSkin& skin, const SkinList& list, const ScrollMetrics& m) {
  std::vector<HotArea> areas;
  // The order matters for HitTest, where the first match wins: close and head first, then the
  // scroll parts, then the rows.
  auto add = [&](int id, const SkinRect& rect, FramePiece hover = {}) {
    HotArea area;
    area.id = id;
    area.rect = rect;
    area.hoverPiece = hover;
    areas.push_back(area);
  };
  add(kExAreaClose, skin.close.dst, {kExPicClose, skin.close.hover, skin.close.dst});
  add(kExAreaHead, skin.head_.dst);
  if (m.needed) {
    add(kExAreaUp, skin.upDst);
    add(kExAreaDown, skin.downDst);
    add(kExAreaSlider, SliderRect(skin, m, list.offset));
  }
  int shift = list.offset * m.unit;
  SkinRect viewport = skin.client;
  // While scrolling, rows stop at end so that the rail column stays with the scroll bar.
  if (m.needed) viewport.right = std::min(viewport.right, skin.end);
  for (size_t i = 0; i < list.entries.size(); ++i) {
    SkinRect row = OffsetRect(list.entries[i].row, 0, -shift);
    SkinRect seen{std::max(row.left, viewport.left), std::max(row.top, viewport.top),
                  std::min(row.right, viewport.right), std::min(row.bottom, viewport.bottom)};
    // Rows scrolled wholly out of view add no area.
    if (seen.left < seen.right && seen.top < seen.bottom) add(kExAreaRow + static_cast<int>(i), seen);
  }
  return areas;
}
