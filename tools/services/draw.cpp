/*
 * Draws template pictures with cairo and pango, then writes a sentence into the text box. Render
 * copies a template's pixels from a per-id cache, wraps the sentence at the largest size FitFont
 * finds, ellipsizes when even the smallest size overflows, and writes a PNG. TemplateGeometry
 * supplies the size and box that drawing, fitting and the cache all share.
 */
#include "tools/services/draw.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace services {
namespace {

constexpr char kTextFont[] = "WenQuanYi Micro Hei";
constexpr char kEmojiFont[] = "Noto Color Emoji";
constexpr double kMaxFont = 46, kMinFont = 11, kPadding = 14;

// Linear blend: t = 0 gives a, t = 1 gives b, and 0.35 moves 35% of the way toward b.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
const Rgb kWhite{1, 1, 1}, kBlack{0, 0, 0};

void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Arcs run clockwise from the top-right corner; the new sub-path stops cairo from joining the
// current point to the first arc.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The description is copied into the layout, so it is freed at once; the caller owns the layout
// and must unref it.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const char* family, double px, PangoWeight weight) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family);
  pango_font_description_set_weight(font, weight);
  pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// A text centred on (cx, cy).
void DrawCentred(cairo_t* cr, const std::string& text, const char* family, double px, double cx, double cy,
                 PangoWeight weight = PANGO_WEIGHT_NORMAL) {
  PangoLayout* layout = MakeLayout(cr, text, family, px, weight);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  // Moving to the centre minus half the pixel size puts the layout's middle on (cx, cy).
  cairo_move_to(cr, cx - w / 2.0, cy - h / 2.0);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

void DrawTemplate(cairo_t* cr, const TemplateInfo& t, int width, int height, const Box& box) {
  // Background: a soft vertical gradient of the theme colour.
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, height);
  // Top is the theme colour 35% toward white, bottom 18% toward the accent.
  Rgb top = Mix(t.bg, kWhite, 0.35), bottom = Mix(t.bg, t.accent, 0.18);
  cairo_pattern_add_color_stop_rgb(bg, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(bg, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);

  // Confetti of soft circles, placed by the template id.
  unsigned seed = static_cast<unsigned>(t.id) * 2654435761u;
  // A fixed arithmetic generator seeded from the id, so a template's confetti is the same on every
  // draw.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int i = 0; i < 14; ++i) {
    double x = next() % width, y = next() % height, r = 6 + next() % 22;
    // Every third circle (i = 0, 3, …) is white at 0.45 opacity, the others accent at 0.10; radii
    // run from 6 to 27.
    SetColour(cr, i % 3 ? t.accent : kWhite, i % 3 ? 0.10 : 0.45);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
  }

  // Picture gift: a ribbon across the top right corner.
  if (t.gift) {
    cairo_save(cr);
    SetColour(cr, t.accent, 0.85);
    // A band from x = width-110..width-70 on the top edge down to y = 70..110 on the right edge.
    cairo_move_to(cr, width - 110, 0);
    cairo_line_to(cr, width - 70, 0);
    cairo_line_to(cr, width, 70);
    cairo_line_to(cr, width, 110);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }

  // The large emoji above the text box, on a soft halo.
  double emojiSpace = box.y - 20;
  // The emoji area is the space above the box: a chat box at y 162 gives 142, centre y 87, halo
  // radius about 65, emoji about 78 px.
  double cx = width / 2.0, cy = 16 + emojiSpace / 2.0;
  SetColour(cr, kWhite, 0.55);
  cairo_arc(cr, cx, cy, emojiSpace * 0.46, 0, 2 * M_PI);
  cairo_fill(cr);
  SetColour(cr, kBlack);
  DrawCentred(cr, t.emoji, kEmojiFont, emojiSpace * 0.55, cx, cy);

  // Theme label: a pill in the accent colour, top left.
  PangoLayout* label = MakeLayout(cr, t.theme, kTextFont, 17, PANGO_WEIGHT_BOLD);
  int lw = 0, lh = 0;
  pango_layout_get_pixel_size(label, &lw, &lh);
  SetColour(cr, t.accent, 0.92);
  // The radius is half the pill's height, giving round ends; text starts 12 px right and 5 px
  // below the pill's corner.
  RoundedRect(cr, 14, 14, lw + 24, lh + 10, (lh + 10) / 2.0);
  cairo_fill(cr);
  SetColour(cr, kWhite);
  cairo_move_to(cr, 26, 19);
  pango_cairo_show_layout(cr, label);
  g_object_unref(label);

  // Text box: white card with an accent border and a small shadow.
  SetColour(cr, kBlack, 0.10);
  // Shadow first, offset by (3, 4), then the card over it; fill_preserve keeps the card's path for
  // the accent border.
  RoundedRect(cr, box.x + 3, box.y + 4, box.w, box.h, 16);
  cairo_fill(cr);
  SetColour(cr, kWhite, 0.90);
  RoundedRect(cr, box.x, box.y, box.w, box.h, 16);
  cairo_fill_preserve(cr);
  SetColour(cr, t.accent, 0.9);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// A wrapped, centred layout of the sentence at `px`; true when it fits the box.
PangoLayout* SentenceLayout(cairo_t* cr, const std::string& sentence, const Box& box, double px, bool& fits) {
  PangoLayout* layout = MakeLayout(cr, sentence, kTextFont, px, PANGO_WEIGHT_BOLD);
  // Wrap width is the box minus padding on both sides: 356 - 28 = 328 px.
  pango_layout_set_width(layout, static_cast<int>((box.w - 2 * kPadding) * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  // One pixel of slack; a chat box (118 high) takes text up to 91 px.
  fits = h <= box.h - 2 * kPadding + 1;
  return layout;
}

// The largest whole pixel size at which the sentence fits (binary search).
double FitFont(cairo_t* cr, const std::string& sentence, const Box& box) {
  int low = static_cast<int>(kMinFont), high = static_cast<int>(kMaxFont);
  while (low < high) {
    // Rounding mid up keeps low = mid from looping forever. If 30 fits and 31 does not: 29 fits,
    // 38, 33, 31 fail, 30 fits, giving 30. If nothing fits it returns 11.
    int mid = (low + high + 1) / 2;
    bool fits = false;
    g_object_unref(SentenceLayout(cr, sentence, box, mid, fits));
    if (fits) low = mid;
    else high = mid - 1;
  }
  return low;
}

// The drawn templates' pixels, by template id: a blended picture starts from a copy.
std::vector<unsigned char> TemplatePixels(const TemplateInfo& t, int width, int height, const Box& box, int stride) {
  // Keyed by id only; each call returns a copy, so blending never changes the cached pixels.
  static std::mutex mutex;
  static std::map<int, std::vector<unsigned char>> cache;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(t.id);
    if (it != cache.end()) return it->second;
  }
  // Drawing happens outside the lock, so two threads may draw the same id; emplace keeps the first
  // entry and both return it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  DrawTemplate(cr, t, width, height, box);
  cairo_destroy(cr);
  // Flush before reading raw data; the stride must match the one cairo uses for an ARGB32 surface
  // of this width.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> pixels(data, data + static_cast<size_t>(stride) * height);
  cairo_surface_destroy(surface);
  std::lock_guard<std::mutex> lock(mutex);
  return cache.emplace(t.id, std::move(pixels)).first->second;
}

bool Render(const TemplateInfo& t, const std::string* sentence, const std::string& path) {
  int width = 0, height = 0;
  Box box{};
  TemplateGeometry(t, width, height, box);
  int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  std::vector<unsigned char> pixels = TemplatePixels(t, width, height, box, stride);
  // The surface draws into the vector without owning it, so it is destroyed before the vector goes
  // out of scope.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, stride);
  cairo_t* cr = cairo_create(surface);
  if (sentence) {
    bool fits = false;
    double px = FitFont(cr, *sentence, box);
    PangoLayout* layout = SentenceLayout(cr, *sentence, box, px, fits);
    // Even the smallest size overflows: cap the height to the inner box and end with an ellipsis.
    if (!fits) {
      pango_layout_set_height(layout, static_cast<int>((box.h - 2 * kPadding) * PANGO_SCALE));
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // Centres the block vertically, capped at the inner height; a 60 px block in a chat box starts
    // at 162 + (118 - 60) / 2 = 191.
    double y = box.y + (box.h - std::min<double>(h, box.h - 2 * kPadding)) / 2;
    SetColour(cr, Mix(t.accent, kBlack, 0.45));
    cairo_move_to(cr, box.x + kPadding, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

void TemplateGeometry(const TemplateInfo& t, int& width, int& height, Box& textBox) {
  width = 400;
  height = t.gift ? 400 : 300;
  double boxHeight = t.gift ? 150 : 118;
  // Gift box: 22, 230, 356 x 150; chat box: 22, 162, 356 x 118, each 20 px above the bottom.
  textBox = {22, height - boxHeight - 20, width - 44.0, boxHeight};
}

bool WriteTemplatePng(const TemplateInfo& t, const std::string& path) { return Render(t, nullptr, path); }

bool WriteBlendedPng(const TemplateInfo& t, const std::string& sentence, const std::string& path) {
  return Render(t, &sentence, path);
}

double FittedFontSize(const TemplateInfo& t, const std::string& sentence) {
  int width = 0, height = 0;
  Box box{};
  TemplateGeometry(t, width, height, box);
  // A 1x1 surface only supplies a cairo context for measuring text.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  double px = FitFont(cr, sentence, box);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return px;
}

}  // namespace services
