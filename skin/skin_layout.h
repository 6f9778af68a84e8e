// The active skin's layout file ("config.xml") and the readers that every
// skinned window uses to take its rectangles, colours and pictures from it.
#pragma once

#include <cstdint>
#include <string>

#include "xml/xml_reader.h"

// A rectangle in pixels (left, top, right, bottom), like the platform's RECT.
struct SkinRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const SkinRect&) const = default;
};

// The five rectangles of a button element: the states' pieces of the
// button's picture, then its place in the window.
struct SkinButton {
  SkinRect hover;
  SkinRect normal;
  SkinRect unable;
  SkinRect press;
  SkinRect dst;
};

// The program-wide reader holding the active skin's layout file.
CXmlReader& SkinReader();

// Loads "config.xml" of the skin folder into the program-wide reader. On
// failure tells the user ("加载皮肤失败！"), logs and closes the main window.
bool LoadSkinLayout(const std::string& skinFolder);
// The part without the user interface: folder + "config.xml" into `reader`.
bool LoadLayoutFile(CXmlReader& reader, const std::string& skinFolder);

// Number attribute of the current element, converted like atoi; numbers
// beyond the int range are held at its ends.
int ReadNumber(const char* name, CXmlReader& reader = SkinReader());
// Rectangle of the current element: its left, top, width and height (right
// and bottom held at the int range's ends).
SkinRect ReadRect(CXmlReader& reader = SkinReader());
// FindNextChild(name); if found: EnterElement, ReadRect, LeaveElement.
// Not found: false and a zero rectangle.
bool ReadChildRect(const char* name, SkinRect& rect, CXmlReader& reader = SkinReader());
// A source/destination element: its "src" and "dst" children.
bool ReadSrcDst(const char* name, SkinRect& src, SkinRect& dst, CXmlReader& reader = SkinReader());
// A button element: "hover", "normal", "unable", "press", "dst" in this order.
bool ReadButton(const char* name, SkinButton& button, CXmlReader& reader = SkinReader());
// A colour element: r + 256 g + 65536 b, each part cut to its low byte;
// black (0) when the element is missing.
uint32_t ReadColour(const char* name, CXmlReader& reader = SkinReader());
// The same, telling whether the element was found.
bool ReadColour(const char* name, uint32_t& colour, CXmlReader& reader = SkinReader());

// Full path of a picture named by a skin attribute: folder + value.
std::string SkinPicturePath(const std::string& skinFolder, const std::string& value);
