// The skin checker: one reading function per window, in that window's order.
#include "skin/skin_check.h"

#include <cstdio>

#include "skin/picture_info.h"
#include "skin/skin_layout.h"

namespace {

// Formats a rectangle as "(left, top, right, bottom)" for the report lines; for example {1, 2, 11,
// 22} gives "(1, 2, 11, 22)". Eighty bytes hold four ints of up to 11 characters each plus the
// separators.
std::string Text(const SkinRect& r) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
  return buffer;
}

// Skin files name sub-folders with '\\' as on Windows; elsewhere the checker
// reads them with '/'.
std::string HostPath(std::string path) {
#ifndef _WIN32
  // A byte from 0x81 to 0xFE starts a two-byte character, so the loop steps over its second byte;
  // a second byte equal to '\\' is left alone instead of being turned into '/'. For example
  // "pic\\a.bmp" becomes "pic/a.bmp". On Windows the path comes back unchanged.
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c >= 0x81 && c <= 0xFE) ++i;  // GBK lead byte: keep its trail byte
    else if (c == '\\') path[i] = '/';
  }
#endif
  return path;
}

// The attribute value exactly as written, with what ReadPictureFile found for it; Within takes a
// width of 0 to mean there is nothing to measure against.
struct Picture {
  std::string name;
  PictureInfo info;
};

// Walks the reader in the same order as a window's own reader and appends to the shared
// SkinCheckResult, each line and problem prefixed with m_window. m_path holds the dotted name of
// the current element. Calls must pair: Begin, then Section with Leave, and inside it Enter with
// LeaveChild.
class Checker {
 public:
  Checker(CXmlReader& reader, const std::string& folder, SkinCheckResult& out)
      : m_r(reader), m_folder(folder), m_out(out) {}

  // Starts a window's reading: Rewind, FindNext "config", optionally the key colour.
  bool Begin(const std::string& window, bool keyColour) {
    m_window = window;
    // Each window starts again from the top of the file, as the window's own reader does, so one
    // window's missing element cannot shift the next window's reading.
    m_r.Rewind();
    if (!Need(m_r.FindNext("config"), "config")) return false;
    // With an empty path, Name() gives bare names for elements read directly under "config", such
    // as "transkey".
    m_path.clear();
    if (keyColour) ColourElement("transkey");
    return true;
  }

  // Replaces the path instead of appending to it, because sections sit directly under "config".
  bool Section(const char* name) {
    if (!Need(m_r.FindNextChild(name), name)) return false;
    m_r.EnterElement();
    m_path = name;
    return true;
  }

  void Leave() { m_r.LeaveElement(); }

  // Appends ".name", and LeaveChild removes the last part: "bar" becomes "bar.normal" and then
  // "bar" again.
  bool Enter(const char* name) {
    if (!Need(m_r.FindNextChild(name), name)) return false;
    m_r.EnterElement();
    m_path += std::string(".") + name;
    return true;
  }

  void LeaveChild() {
    m_r.LeaveElement();
    m_path = m_path.substr(0, m_path.rfind('.'));
  }

  // The value is read first; an empty attribute reads as 0 through strtoll, is still listed and is
  // also reported as missing.
  int Number(const char* name) {
    int value = ReadNumber(name, m_r);
    if (m_r.GetAttribute(name).empty()) Missing(std::string("attribute ") + name);
    Line(Name(name) + " = " + std::to_string(value));
    return value;
  }

  // A picture attribute; panel pictures must be readable by OleLoadPicture.
  Picture Pic(const char* name, bool panel = false) {
    Picture p;
    p.name = m_r.GetAttribute(name);
    if (p.name.empty()) Missing(std::string("attribute ") + name);
    // The path is the skin folder plus the attribute value, with separators turned to the host's
    // form.
    p.info = ReadPictureFile(HostPath(SkinPicturePath(m_folder, p.name)));
    Line(Name(name) + " = " + p.name + " " + FormatName(p.info.format) + " " + std::to_string(p.info.width) +
         "x" + std::to_string(p.info.height) + (p.info.alpha ? " alpha" : ""));
    // An empty name has already been reported as a missing attribute, so only named pictures are
    // reported as missing files.
    if (!p.name.empty() && p.info.format == PictureFormat::Missing) Problem("picture " + p.name + " is missing");
    if (p.info.format == PictureFormat::Unknown) Problem("picture " + p.name + " does not decode");
    // Missing and undecodable pictures have already been reported, so only pictures that were
    // found and decoded are checked for OleLoadPicture.
    if (panel && p.info.format != PictureFormat::Missing && p.info.format != PictureFormat::Unknown &&
        !OleReadable(p.info.format))
      Problem("panel picture " + p.name + " is " + FormatName(p.info.format) +
              ": OleLoadPicture on Windows reads only BMP, JPEG or GIF");
    return p;
  }

  // Reads the rectangle of the current section element itself (its left, top, width and height)
  // and lists it under the section's path.
  SkinRect OwnRect() {
    SkinRect r = ReadRect(m_r);
    Line(m_path + " = " + Text(r));
    return r;
  }

  // When the child is not found, the zero rectangle is returned after the problem is reported, and
  // it is not checked against the picture.
  SkinRect Rect(const char* name, const Picture* in = nullptr) {
    SkinRect r;
    if (!Need(ReadChildRect(name, r, m_r), name)) return r;
    Line(Name(name) + " = " + Text(r));
    if (in) Within(r, *in, Name(name));
    return r;
  }

  void SrcDst(const char* name, const Picture* in) {
    SkinRect src, dst;
    if (!Need(ReadSrcDst(name, src, dst, m_r), name)) return;
    Line(Name(name) + " src " + Text(src) + " dst " + Text(dst));
    // ReadChildRect zeroes a rectangle it does not find, so a missing src or dst child and one
    // whose numbers are all 0 are reported the same way.
    if (src == SkinRect{} || dst == SkinRect{}) Problem(Name(name) + " lacks its src or dst");
    // Only src is a piece of the picture; dst is a place in the window and is not checked against
    // it.
    if (in) Within(src, *in, Name(name) + ".src");
  }

  // Each of the four state rectangles must have a positive width and height: hover {0, 0, 20, 0}
  // has height 0 and is reported as empty. dst is a place in the window and is not checked against
  // the picture.
  SkinButton Button(const char* name, const Picture* in) {
    SkinButton b;
    if (!Need(ReadButton(name, b, m_r), name)) return b;
    Line(Name(name) + " hover " + Text(b.hover) + " normal " + Text(b.normal) + " unable " + Text(b.unable) +
         " press " + Text(b.press) + " dst " + Text(b.dst));
    const std::pair<const char*, SkinRect> states[] = {
        {"hover", b.hover}, {"normal", b.normal}, {"unable", b.unable}, {"press", b.press}};
    for (const auto& [state, rect] : states) {
      if (rect.Width() <= 0 || rect.Height() <= 0) Problem(Name(name) + "." + state + " is empty");
      if (in) Within(rect, *in, Name(name) + "." + state);
    }
    return b;
  }

  // Button element whose pieces are used without a place (scroll bar pieces).
  SkinButton Pieces(const char* name, const Picture* in) {
    SkinButton b;
    if (!Need(ReadButton(name, b, m_r), name)) return b;
    Line(Name(name) + " hover " + Text(b.hover) + " normal " + Text(b.normal));
    if (in) {
      Within(b.hover, *in, Name(name) + ".hover");
      Within(b.normal, *in, Name(name) + ".normal");
    }
    return b;
  }

  void ColourElement(const char* name) {
    uint32_t colour;
    if (Need(ReadColour(name, colour, m_r), name)) Line(Name(name) + " = " + Colour(colour));
  }

  // Also rejects reversed rectangles. With a 100x50 picture, (90, 0, 110, 20) is reported because
  // 110 > 100, and (10, 0, 5, 20) because left > right.
  void Within(const SkinRect& r, const Picture& in, const std::string& what) {
    if (in.info.width == 0) return;  // already reported
    if (r.left < 0 || r.top < 0 || r.right > in.info.width || r.bottom > in.info.height || r.left > r.right ||
        r.top > r.bottom)
      Problem(what + " " + Text(r) + " lies outside " + in.name + " (" + std::to_string(in.info.width) + "x" +
              std::to_string(in.info.height) + ")");
  }

  void Problem(const std::string& text) { m_out.problems.push_back(m_window + ": " + text); }

 private:
  // The colour holds r in the low byte, g in the next and b above them. For example 0x0000FF gives
  // "0x0000FF (r 255, g 0, b 0)".
  static std::string Colour(uint32_t c) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "0x%06X (r %u, g %u, b %u)", c, c & 0xFF, (c >> 8) & 0xFF, c >> 16);
    return buffer;
  }
  std::string Name(const char* name) const { return m_path.empty() ? name : m_path + "." + name; }
  void Line(const std::string& text) { m_out.lines.push_back(m_window + ": " + text); }
  // Uses the current path and not Name(), so a missing attribute is reported against the element
  // that holds it.
  void Missing(const std::string& what) { Problem(m_path + ": " + what + " not found"); }
  // Reports a missing element under its dotted name and passes the found flag through, so callers
  // can stop at once.
  bool Need(bool found, const char* name) {
    if (!found) Problem("element " + Name(name) + " not found");
    return found;
  }

  CXmlReader& m_r;
  std::string m_folder;
  SkinCheckResult& m_out;
  std::string m_window;
  std::string m_path;
};

// Main window (bar) in one style variant.
void Bar(Checker& c, const char* style) {
  // The two cover pictures belong to the section and are read before the style child, as the
  // window reads them.
  if (!c.Begin(std::string("main window (") + style + ")", false) || !c.Section("bar")) return;
  Picture chn = c.Pic("chncover");
  Picture func = c.Pic("funccover");
  if (c.Enter(style)) {
    Picture bg = c.Pic("bg");
    c.Pic("exface");
    int width = c.Number("width"), height = c.Number("height");
    c.Number("offx");
    c.Number("offy");
    c.Number("offyrich");
    // The style's width and height must fit in its bg picture: a width of 300 with a bg 280 pixels
    // wide is reported.
    c.Within({0, 0, width, height}, bg, std::string(style) + ".bg");
    c.Rect("face");
    c.Rect("exface");
    c.LeaveChild();
  }
  c.Rect("head");
  // The channel buttons' src pieces are cut from chncover and the function buttons' pieces from
  // funccover.
  for (const char* name : {"yu", "li", "ling"}) c.SrcDst(name, &chn);
  for (const char* name : {"recommand", "exskin", "menu", "tray"}) c.SrcDst(name, &func);
  c.Leave();
}

void Menu(Checker& c) {
  if (!c.Begin("main menu", false) || !c.Section("menu")) return;
  for (const char* name : {"border", "bg", "hover", "txt", "txthover"}) c.ColourElement(name);
  c.Leave();
}

void ChannelFrame(Checker& c, const char* channel) {
  if (!c.Begin(std::string("channel frame ") + channel, false) || !c.Section("channel")) return;
  Picture mini = c.Pic("buttonmini");
  // Width and height are read at section level and used inside the channel child to check that
  // channel's bg picture.
  int width = c.Number("width"), height = c.Number("height");
  c.Button("close", &mini);
  if (c.Enter(channel)) {
    Picture bg = c.Pic("bg");
    Picture title = c.Pic("title");
    c.Within({0, 0, width, height}, bg, std::string(channel) + ".bg");
    c.SrcDst("title", &title);
    c.LeaveChild();
  }
  c.Leave();
}

void ChannelPanel(Checker& c, const char* channel) {
  // The panel reads the key colour under "config" first, and its pictures must also be readable by
  // OleLoadPicture.
  if (!c.Begin(std::string("channel panel ") + channel, true) || !c.Section("channel")) return;
  Picture map = c.Pic("buttonmap", true);
  Picture send = c.Pic("buttonsend", true);
  c.Rect("web");
  c.Rect("txtbox");
  c.Button("bnsend", &send);
  for (const char* name : {"bncopy", "bnsave", "bnextxt"}) c.Button(name, &map);
  if (c.Enter(channel)) {
    c.Pic("loading");
    c.LeaveChild();
  }
  c.Leave();
}

void RingSong(Checker& c) {
  if (!c.Begin("ring-song window", false) || !c.Section("channel")) return;
  if (c.Enter("ling")) {
    Picture bg = c.Pic("bg");
    Picture btn = c.Pic("btn");
    Picture title = c.Pic("title");
    SkinRect t = c.Rect("title");
    // Only the title rectangle's size is checked against the title picture, because its place is a
    // window position.
    c.Within({0, 0, t.Width(), t.Height()}, title, "ling.title");
    c.Number("width");
    c.Number("height");
    for (const char* name : {"topleft", "topright", "bottomleft", "bottomright", "center", "left", "right", "top",
                             "bottom"})
      c.SrcDst(name, &bg);
    for (const char* name : {"close", "fullsreen", "reduce", "mini"}) c.Button(name, &btn);
    c.LeaveChild();
  }
  c.Leave();
}

void CopyDialog(Checker& c, int channel) {
  if (c.Begin(std::string("copy settings frame ") + (channel == 0 ? "yu" : "li"), false) &&
      c.Section("copydialog")) {
    // Channel 0 reads "bg" and channel 1 reads "bg1", both from the same "copydialog" section.
    Picture bg = c.Pic(channel == 0 ? "bg" : "bg1");
    SkinRect own = c.OwnRect();
    c.Within({0, 0, own.Width(), own.Height()}, bg, channel == 0 ? "bg" : "bg1");
    c.Rect("hkhelp");
    c.Rect("hkdef");
    c.Leave();
  }
  // The panel is shared by both channels, so it is checked only once, on the call for channel 0.
  if (channel != 0) return;
  if (c.Begin("copy settings panel", true) && c.Section("copydialog")) {
    Picture ok = c.Pic("btnqd", true);
    c.Rect("check");
    c.Button("btnqd", &ok);
    c.Leave();
  }
}

void ReplaceTextDialog(Checker& c) {
  if (c.Begin("replace-text frame", false) && c.Section("extxtdialog")) {
    Picture bg = c.Pic("bg");
    SkinRect own = c.OwnRect();
    c.Within({0, 0, own.Width(), own.Height()}, bg, "bg");
    c.Pic("close");
    c.Rect("close");
    c.Leave();
  }
  // The panel starts with its own Begin, so it rewinds and reads the section again from the top,
  // whatever the frame reading found.
  if (c.Begin("replace-text panel", true) && c.Section("extxtdialog")) {
    Picture ok = c.Pic("btnqd", true);
    c.Rect("txtbox");
    c.Button("bnqd", &ok);
    c.Leave();
  }
}

void SkinDialog(Checker& c) {
  if (c.Begin("skin selection frame", false) && c.Section("exskindialog")) {
    Picture bg = c.Pic("bg");
    Picture title = c.Pic("title");
    Picture label = c.Pic("label");
    Picture mini = c.Pic("buttonmini");
    Picture head = c.Pic("head");
    Picture radio = c.Pic("radio");
    c.Pic("mask");
    Picture scroll = c.Pic("scroll");
    // The dialog's width and height are read after all the pictures and are checked against bg
    // once start and end have been listed.
    int width = c.Number("width"), height = c.Number("height");
    c.Number("start");
    c.Number("end");
    c.Within({0, 0, width, height}, bg, "bg");
    c.Button("close", &mini);
    c.Pieces("head", &head);
    c.SrcDst("title", &title);
    c.SrcDst("label", &label);
    c.Rect("tabnormal");
    c.Rect("client");
    // The radio marks and scroll bar pieces are checked against their own pictures, read earlier
    // at section level.
    if (c.Enter("radio")) {
      c.Rect("checked", &radio);
      c.Rect("normal", &radio);
      c.LeaveChild();
    }
    if (c.Enter("scroll")) {
      for (const char* name : {"uparrow", "downarrow", "slide"}) c.Pieces(name, &scroll);
      c.Rect("rail", &scroll);
      c.Rect("pattern", &scroll);
      c.LeaveChild();
    }
    c.Leave();
  }
  if (c.Begin("skin selection panel", true) && c.Section("exskindialog")) {
    Picture ok = c.Pic("btnqd", true);
    c.Button("bnqd", &ok);
    c.Leave();
  }
}

// The skin selection dialog's previews, read with a reader of its own.
void Previews(Checker& c) {
  // Only each style's bg picture is checked here; the other bar entries are checked by Bar.
  if (!c.Begin("skin previews", false) || !c.Section("bar")) return;
  for (const char* style : {"normal", "owndraw"}) {
    if (c.Enter(style)) {
      c.Pic("bg");
      c.LeaveChild();
    }
  }
  c.Leave();
}

}  // namespace

SkinCheckResult CheckSkin(const std::string& skinFolder) {
  SkinCheckResult result;
  CXmlReader reader;
  // The reader is local, so checking never touches the program-wide reader of the active skin.
  result.loaded = LoadLayoutFile(reader, skinFolder);
  result.lines.push_back("config.xml: well-formed=" + std::to_string(result.loaded ? 1 : 0) +
                         " report=" + reader.ParseReport());
  // A file that does not load ends the check with the parse report as its only problem.
  if (!result.loaded) {
    result.problems.push_back("config.xml: " + reader.ParseReport());
    return result;
  }
  Checker c(reader, skinFolder, result);
  // The windows run in a fixed order, and their lines and problems are appended in that order.
  Bar(c, "normal");
  Bar(c, "owndraw");
  Menu(c);
  for (const char* channel : {"yu", "li"}) {
    ChannelFrame(c, channel);
    ChannelPanel(c, channel);
  }
  RingSong(c);
  CopyDialog(c, 0);
  CopyDialog(c, 1);
  ReplaceTextDialog(c);
  SkinDialog(c);
  Previews(c);
  return result;
}
