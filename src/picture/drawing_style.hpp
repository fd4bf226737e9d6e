#pragma once
// The sizes, views, shading and marks of every drawing of a cell, in one place: the SVG
// written here uses them, and the report page's script is given them (style_json).
#include <array>
#include <string>
#include <string_view>

namespace lf::picture {

inline constexpr double kDrawingSize = 480;  // the square the cell is drawn in
inline constexpr double kLegendWidth = 180;  // the legend, right of it
inline constexpr double kDrawingMargin = 40;
inline constexpr int kLegendElements = 14;  // elements named in the legend; the rest counted

// The perspective view: the view along a turned by these angles (degrees) about the screen's
// upward, then its rightward axis, seen from this many times the cell's radius.
inline constexpr double kPerspectiveYaw = -35;
inline constexpr double kPerspectivePitch = 20;
inline constexpr double kCameraDistance = 4;

// Axis labels stand this far along each cell vector from the origin.
inline constexpr double kAxisLabelAt = 1.1;

// Depth shading: spheres in the back, middle and front third of the cell are mixed with white
// by these parts (the back fades into the page); each sphere is lit from the upper left.
inline constexpr std::array<double, 3> kDepthFog = {0.45, 0.2, 0.0};
inline constexpr double kHighlight = 0.75;  // the highlight's part of white
inline constexpr double kRim = 0.5;         // the rim's part of the colour, towards black

// Difference marks: a dashed ring for a missing atom, a cross for one in excess, a square for
// another element; each also in its own colour.
inline constexpr std::string_view kMissingColour = "#1a5fb4";
inline constexpr std::string_view kExcessColour = "#c01c28";
inline constexpr std::string_view kOtherElementColour = "#9141ac";
// Each mark stands this far (drawing units) outside the sphere it marks.
inline constexpr double kMarkGap = 3;

// The depth band (0 back to 2 front) of a point `depth` bohr towards the viewer from the
// centre of a cell of `radius`.
int depth_band(double depth, double radius);

// The colours of a sphere's radial gradient, from its highlight to its rim ("#rrggbb"), for an
// element entry (element_style.hpp) in a depth band.
struct SphereGradient {
  std::string highlight, body, rim;
};
SphereGradient sphere_gradient(int entry, int band);

// The style rules of a drawing's parts (edges, axes, labels, the full reading's atoms), for a
// <style> element: the same in the SVG and on the report page.
std::string_view drawing_css();

// Everything above and the element table, as the JSON object the report page's script reads.
std::string style_json();

}  // namespace lf::picture
