// Layout readers shared by every skinned window.
#include "skin/skin_layout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// Constructed on the first call and shared by every reader function that uses its default
// argument.
CXmlReader& SkinReader() {
  static CXmlReader reader;
  return reader;
}

bool LoadLayoutFile(CXmlReader& reader, const std::string& skinFolder) {
  return reader.LoadFile(skinFolder + "config.xml");
}

namespace {

int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

// As atoi reads it, with numbers beyond the int range held at its ends.
int ReadNumber(const char* name, CXmlReader& reader) {
  // Base-10 strtoll reads "12px" as 12 and text that is not a number as 0; "99999999999" is held
  // at INT_MAX.
  return ClampToInt(std::strtoll(reader.GetAttribute(name).c_str(), nullptr, 10));
}

SkinRect ReadRect(CXmlReader& reader) {
  SkinRect rect;
  rect.left = ReadNumber("left", reader);
  rect.top = ReadNumber("top", reader);
  // The sum is taken in long long so that it cannot overflow: left 2147483000 with width 1000
  // gives right INT_MAX.
  rect.right = ClampToInt(static_cast<long long>(rect.left) + ReadNumber("width", reader));
  rect.bottom = ClampToInt(static_cast<long long>(rect.top) + ReadNumber("height", reader));
  return rect;
}

bool ReadChildRect(const char* name, SkinRect& rect, CXmlReader& reader) {
  // Cleared first, so a child that is not found always leaves a zero rectangle.
  rect = SkinRect{};
  if (!reader.FindNextChild(name)) return false;
  reader.EnterElement();
  rect = ReadRect(reader);
  reader.LeaveElement();
  return true;
}

bool ReadSrcDst(const char* name, SkinRect& src, SkinRect& dst, CXmlReader& reader) {
  src = dst = SkinRect{};
  if (!reader.FindNextChild(name)) return false;
  reader.EnterElement();
  // A missing src or dst child leaves that rectangle zero, yet the element counts as found.
  ReadChildRect("src", src, reader);
  ReadChildRect("dst", dst, reader);
  reader.LeaveElement();
  return true;
}

bool ReadButton(const char* name, SkinButton& button, CXmlReader& reader) {
  button = SkinButton{};
  if (!reader.FindNextChild(name)) return false;
  reader.EnterElement();
  ReadChildRect("hover", button.hover, reader);
  ReadChildRect("normal", button.normal, reader);
  ReadChildRect("unable", button.unable, reader);
  ReadChildRect("press", button.press, reader);
  ReadChildRect("dst", button.dst, reader);
  reader.LeaveElement();
  return true;
}

bool ReadColour(const char* name, uint32_t& colour, CXmlReader& reader) {
  colour = 0;
  if (!reader.FindNextChild(name)) return false;
  reader.EnterElement();
  // Each part is cut to its low byte: r = 300 becomes 44, and r = -1 becomes 255.
  uint32_t r = static_cast<uint32_t>(ReadNumber("r", reader)) & 0xFF;
  uint32_t g = static_cast<uint32_t>(ReadNumber("g", reader)) & 0xFF;
  uint32_t b = static_cast<uint32_t>(ReadNumber("b", reader)) & 0xFF;
  reader.LeaveElement();
  colour = r | (g << 8) | (b << 16);
  return true;
}

// The two-argument form sets colour to 0 before its lookup, so a missing element returns 0.
uint32_t ReadColour(const char* name, CXmlReader& reader) {
  uint32_t colour;
  ReadColour(name, colour, reader);
  return colour;
}

std::string SkinPicturePath(const std::string& skinFolder, const std::string& value) { return skinFolder + value; }
