/*
 * Works out the shades of the spheres and writes the drawing's settings as JSON. Element colours
 * are parsed from hex text, mixed as unrounded channel values and turned back into hex only at the
 * end. The JSON carries the finished gradients of each element in each depth band, made by the
 * same function that C++ callers use, so the page's script need not repeat the mixing.
 */
#include "picture/drawing_style.hpp"

#include <cmath>
#include <cstdio>

#include "core/basics/table_index.hpp"
#include "picture/element_style.hpp"
#include "picture/web_text.hpp"

namespace lf::picture {
namespace {

struct Colour {
  double red, green, blue;  // 0 to 255
};

// Expects "#" and six hex digits and checks neither. Setting bit 0x20 makes a letter lower case,
// so "C" and "c" both give 12; "#1a5fb4" gives 26, 95 and 180.
Colour colour_of(std::string_view hex) {
  unsigned value = 0;
  for (char c : hex.substr(1)) {
    const unsigned digit =
        c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
    value = value * 16 + digit;
  }
  return {static_cast<double>((value >> 16) & 255), static_cast<double>((value >> 8) & 255),
          static_cast<double>(value & 255)};
}

std::string hex_of(const Colour& colour) {
  auto channel = [](double v) {
    return static_cast<unsigned>(std::lround(v < 0 ? 0 : v > 255 ? 255 : v));
  };
  // Holds "#", six digits and the closing zero; the limit of 255 on each channel keeps it to two
  // digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(colour.red), channel(colour.green),
                channel(colour.blue));
  return text;
}

Colour towards_white(const Colour& c, double part) {
  return {c.red + (255 - c.red) * part, c.green + (255 - c.green) * part,
          c.blue + (255 - c.blue) * part};
}

// The part is what remains, not what is taken away: 0.25 turns 200 into 50.
Colour darker(const Colour& c, double part) {
  return {c.red * part, c.green * part, c.blue * part};
}

constexpr std::string_view kDrawingCss =
    ".lf-edge{stroke:#555;stroke-width:1}"
    ".lf-axis-a{stroke:#c01c28;stroke-width:2}"
    ".lf-axis-b{stroke:#26a269;stroke-width:2}"
    ".lf-axis-c{stroke:#1a5fb4;stroke-width:2}"
    ".lf-axis-label{font:bold 14px sans-serif;fill:#1a1a1a}"
    ".lf-legend{font:12px sans-serif;fill:#1a1a1a}"
    ".lf-read-atom{fill:none;stroke:#333;stroke-width:1;stroke-opacity:0.8}"
    ".lf-focus-ring{fill:none;stroke:#1a5fb4;stroke-width:3}";

void append_text_field(std::string& out, std::string_view name, std::string_view value) {
  append_json_string(out, name);
  out += ':';
  append_json_string(out, value);
}

void append_number_field(std::string& out, std::string_view name, double value) {
  append_json_string(out, name);
  out += ':';
  append_number(out, value, 6);
}

// Each entry is an array read by position: symbol, radius, then one highlight, body and rim triple
// per depth band from back to front. A reader relies on this order, as the inner values have no
// names.
void append_elements(std::string& out) {
  out += "\"elements\":[";
  for (int entry = 0; entry < element_style_count(); ++entry) {
    if (entry > 0) out += ',';
    out += '[';
    append_json_string(out, style_symbol(entry));
    out += ',';
    append_number(out, sphere_radius_bohr(entry), 4);
    out += ",[";
    for (int band = 0; band < static_cast<int>(kDepthFog.size()); ++band) {
      const SphereGradient stops = sphere_gradient(entry, band);
      if (band > 0) out += ',';
      out += '[';
      append_json_string(out, stops.highlight);
      out += ',';
      append_json_string(out, stops.body);
      out += ',';
      append_json_string(out, stops.rim);
      out += ']';
    }
    out += "]]";
  }
  out += ']';
}

}  // namespace

// Maps depths from -radius to radius onto the bands: with radius 10, depth 5 gives 15 / 20 * 3 =
// 2.25, band 2. Depth 10 gives 3 and is held to 2.
int depth_band(double depth, double radius) {
  const int bands = static_cast<int>(kDepthFog.size());
  const double part = (depth + radius) / (2 * radius) * bands;
  // Also catches 0 / 0 from a cell of no radius; both limits must be tested before the cast, which
  // is undefined for values an int cannot hold.
  if (!(part >= 0)) return 0;
  return part >= bands ? bands - 1 : static_cast<int>(part);
}

SphereGradient sphere_gradient(int entry, int band) {
  const int last = static_cast<int>(kDepthFog.size()) - 1;
  const double fog = kDepthFog[at(band < 0 ? 0 : band > last ? last : band)];
  // Fog comes first, so highlight and rim fade with the body. In the back band a channel of 100
  // becomes 169.75, its highlight 233.69 and its rim 84.88.
  const Colour body = towards_white(colour_of(style_colour(entry)), fog);
  return {hex_of(towards_white(body, kHighlight)), hex_of(body), hex_of(darker(body, kRim))};
}

std::string_view drawing_css() {
  return kDrawingCss;
}

// Commas are written by hand between fields, so a new field needs its own. The key names are what
// the script looks up and must change together with it.
std::string style_json() {
  std::string out = "{";
  append_number_field(out, "size", kDrawingSize);
  out += ',';
  append_number_field(out, "legendWidth", kLegendWidth);
  out += ',';
  append_number_field(out, "margin", kDrawingMargin);
  out += ',';
  append_number_field(out, "legendElements", kLegendElements);
  out += ',';
  append_number_field(out, "yaw", kPerspectiveYaw);
  out += ',';
  append_number_field(out, "pitch", kPerspectivePitch);
  out += ',';
  append_number_field(out, "camera", kCameraDistance);
  out += ',';
  append_number_field(out, "axisLabelAt", kAxisLabelAt);
  out += ',';
  append_number_field(out, "bands", static_cast<double>(kDepthFog.size()));
  out += ',';
  append_text_field(out, "missing", kMissingColour);
  out += ',';
  append_text_field(out, "excess", kExcessColour);
  out += ',';
  append_text_field(out, "otherElement", kOtherElementColour);
  out += ',';
  append_number_field(out, "markGap", kMarkGap);
  out += ',';
  append_text_field(out, "css", kDrawingCss);
  out += ',';
  append_elements(out);
  out += '}';
  return out;
}

}  // namespace lf::picture
