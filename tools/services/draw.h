// Drawing of the stand-in service: the template pictures of the catalogue and
// the blended picture (a sentence written into a template's text box).
#pragma once

#include <string>

#include "tools/services/catalogue.h"

namespace services {

struct Box {
  double x, y, w, h;
};

// Picture size and text box of a template (picture chat 400x300, gift 400x400).
void TemplateGeometry(const TemplateInfo& t, int& width, int& height, Box& textBox);

// Draws the template picture to a PNG file.
bool WriteTemplatePng(const TemplateInfo& t, const std::string& path);

// Draws the template with the sentence (UTF-8) wrapped inside its text box,
// the font size fitted to the box, and writes it as PNG.
bool WriteBlendedPng(const TemplateInfo& t, const std::string& sentence, const std::string& path);

// The font size (pixels) at which the sentence fits the template's text box.
double FittedFontSize(const TemplateInfo& t, const std::string& sentence);

}  // namespace services
