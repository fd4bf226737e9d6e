/*
 * Writes a CellPicture as one SVG text. The writer's constructor fixes the projection, collects
 * the elements and turns the lists of marks into flags; write() then lets one method after another
 * append its part to the shared out_. SVG paints later elements over earlier ones, so the order of
 * those calls is the order of the layers: background, edges, converted atoms, full reading, marks,
 * labels, legend. Atoms, edges, marks and axis labels go from fractional coordinates through the
 * cell vectors to the screen, and what lands on no drawable point is skipped.
 */
#include "picture/svg_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/basics/table_index.hpp"
#include "picture/drawing_style.hpp"
#include "picture/element_style.hpp"
#include "picture/picture_summary.hpp"
#include "picture/web_text.hpp"

namespace lf::picture {
namespace {

// Positions are written with two decimals: a hundredth of a drawing unit.
constexpr int kPlaces = 2;
// Points further out than this from the drawing are not drawn: only a cell read with absurd
// values puts them there.
constexpr double kFarthest = 1e6;

// The scale must be positive because circle radii are multiplied by it. An infinite or NaN value
// in any of the three fields rules the point out, so number() does not get one from here and write
// "null" into an attribute.
bool drawable(const ScreenPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.scale) &&
         std::fabs(p.x) < kFarthest && std::fabs(p.y) < kFarthest && p.scale > 0;
}

// Entry 4 in band 2 gives "lf-s4-2". The definitions in gradients() and the fills in atoms() and
// legend() meet through this name alone, so they must all build it here.
std::string gradient_id(int entry, int band) {
  return "lf-s" + std::to_string(entry) + "-" + std::to_string(band);
}

class SvgWriter {
 public:
  SvgWriter(const CellPicture& picture, View view)
      : picture_(picture), projection_(projection_for(picture, view)) {
    // Converted atoms are noted first, so the legend lists their elements before those found only
    // in the full reading.
    for (const PictureAtom& atom : picture.atoms) note_element(atom.element);
    for (const PictureAtom& atom : picture.reading) note_element(atom.element);
    excess_ = flags(picture.marks.excess, picture.atoms.size());
    other_element_ = flags(picture.marks.other_element, picture.atoms.size());
    // Missing atoms are indices into the full reading, unlike the other two lists, which are
    // indices into the converted atoms.
    missing_ = flags(picture.marks.missing, picture.reading.size());
  }

  std::string write() {
    const std::string width = number(kDrawingSize + kLegendWidth);
    const std::string height = number(kDrawingSize);
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + width + " " + height +
            "\" width=\"" + width + "\" height=\"" + height + "\" role=\"img\" aria-label=\"";
    // The summary stands inside an attribute here and as element text in <desc>; append_html_text
    // escapes quotes as well, so it serves both.
    append_html_text(out_, picture_summary(picture_));
    out_ += "\"><title>";
    append_html_text(out_, "Cell of " + picture_.title);
    out_ += "</title><desc>";
    append_html_text(out_, picture_summary(picture_));
    out_ += "</desc><style>";
    out_ += drawing_css();
    out_ += "</style>";
    gradients();
    out_ += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>";
    edges();
    atoms();
    reading();
    marks();
    axis_labels();
    legend();
    out_ += "</svg>\n";
    // A member is not moved from implicitly on return, hence the std::move. It leaves out_ used
    // up, so a writer is good for one call of write().
    return std::move(out_);
  }

 private:
  // Trailing zeros are dropped: 12.5 gives "12.5" and 640 gives "640".
  static std::string number(double v) {
    std::string text;
    append_number(text, v, kPlaces);
    return text;
  }

  // Which of `count` atoms the list names.
  static std::vector<bool> flags(const std::vector<int>& which, std::size_t count) {
    // Indices outside the list are ignored and duplicates do no harm: {0, 2, 2, 7} with a count of
    // 3 gives true, false, true.
    std::vector<bool> named(count);
    for (int i : which)
      if (i >= 0 && at(i) < count) named[at(i)] = true;
    return named;
  }

  // An atom without an element is noted too, as the empty text, so it gets gradients and a legend
  // line, shown as "?".
  void note_element(const std::string& element) {
    if (std::find(elements_.begin(), elements_.end(), element) == elements_.end())
      elements_.push_back(element);
  }

  ScreenPoint at_place(const PictureAtom& atom) const {
    return project(projection_, cartesian_in(picture_, atom.frac));
  }

  // Bits 0, 1 and 2 of `i` say whether the corner lies one step along a, b and c: 5 is binary 101,
  // the fractional point (1, 0, 1).
  Vector corner(int i) const {
    return cartesian_in(picture_, {double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  }

  void gradients() {
    out_ += "<defs>";
    for (const std::string& element : elements_) {
      const int entry = element_style(element);
      // Each element gets a gradient for every depth band, since an atom's band is not known until
      // it is projected. The centre and radius are fractions of the circle's own bounding box,
      // SVG's default, so one definition fits spheres of any size.
      for (int band = 0; band < static_cast<int>(kDepthFog.size()); ++band) {
        const SphereGradient stops = sphere_gradient(entry, band);
        out_ += "<radialGradient id=\"" + gradient_id(entry, band) +
                "\" cx=\"0.35\" cy=\"0.35\" r=\"0.7\"><stop offset=\"0\" stop-color=\"" +
                stops.highlight + "\"/><stop offset=\"0.45\" stop-color=\"" + stops.body +
                "\"/><stop offset=\"1\" stop-color=\"" + stops.rim + "\"/></radialGradient>";
      }
    }
    out_ += "</defs>";
  }

  void line(const ScreenPoint& p, const ScreenPoint& q, std::string_view kind) {
    // An edge with one undrawable end is left out whole, not clipped.
    if (!drawable(p) || !drawable(q)) return;
    out_ += "<line x1=\"" + number(p.x) + "\" y1=\"" + number(p.y) + "\" x2=\"" + number(q.x) +
            "\" y2=\"" + number(q.y) + "\" class=\"";
    out_ += kind;
    out_ += "\"/>";
  }

  // The twelve edges; the three from the origin are the axes, each in its colour.
  void edges() {
    out_ += "<g class=\"lf-edges\">";
    static constexpr std::string_view kAxes[] = {"lf-axis-a", "lf-axis-b", "lf-axis-c"};
    for (int i = 0; i < 8; ++i)
      for (int axis = 0; axis < 3; ++axis) {
        const int bit = 1 << axis;
        // An edge is drawn from the end whose bit is clear, which leaves 12 of the 24 pairs of
        // corner and axis. Corner 1 with axis 1 gives the edge to corner 3; corner 3 with axis 1
        // is skipped.
        if (i & bit) continue;
        line(project(projection_, corner(i)), project(projection_, corner(i | bit)),
             i == 0 ? kAxes[axis] : "lf-edge");
      }
    out_ += "</g>";
  }

  // Browsers show a circle's <title> child on hover, so this must be called between the circle's
  // opening and closing tags. The text is put together raw and escaped once at the end, which
  // covers element and label alike.
  void atom_title(const PictureAtom& atom, std::string_view remark) {
    std::string text = (atom.element.empty() ? std::string("?") : atom.element) + ", site " +
                       std::to_string(atom.site);
    if (!atom.label.empty()) text += " (" + atom.label + ")";
    text += "; fractional";
    for (double v : atom.frac) {
      text += ' ';
      append_number(text, v, 5);
    }
    text += "; Cartesian";
    for (double v : cartesian_in(picture_, atom.frac)) {
      text += ' ';
      append_number(text, v, 3);
    }
    text += " bohr";
    text += remark;
    out_ += "<title>";
    append_html_text(out_, text);
    out_ += "</title>";
  }

  // The remarks follow "bohr" in the title, so each brings its own "; ". The two flags are tested
  // independently.
  std::string atom_remark(int i) const {
    std::string remark;
    if (excess_[at(i)]) remark += "; in excess";
    if (other_element_[at(i)]) remark += "; the full reading has another element here";
    return remark;
  }

  // The converted atoms, farthest first, so that nearer spheres cover those behind them.
  void atoms() {
    const std::vector<PictureAtom>& atoms = picture_.atoms;
    std::vector<ScreenPoint> spots(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) spots[i] = at_place(atoms[i]);
    // Indices are sorted, not the atoms, because the flags behind atom_remark go by an atom's
    // place in the list.
    std::vector<int> order(atoms.size());
    std::iota(order.begin(), order.end(), 0);
    // The smallest depth comes first, so a larger depth means nearer. The stable sort keeps atoms
    // of equal depth in list order, which gives the same text for the same picture.
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return spots[at(x)].depth < spots[at(y)].depth; });
    out_ += "<g class=\"lf-atoms\">";
    for (int i : order) {
      const ScreenPoint& spot = spots[at(i)];
      if (!drawable(spot)) continue;
      const int entry = element_style(atoms[at(i)].element);
      const int band = depth_band(spot.depth, projection_.radius);
      // The radius is the element's size in bohr times the scale at the atom's own point, so it
      // follows the projection there.
      out_ += "<circle cx=\"" + number(spot.x) + "\" cy=\"" + number(spot.y) + "\" r=\"" +
              number(sphere_radius_bohr(entry) * spot.scale) + "\" fill=\"url(#" +
              gradient_id(entry, band) + ")\">";
      atom_title(atoms[at(i)], atom_remark(i));
      out_ += "</circle>";
    }
    out_ += "</g>";
  }

  void reading() {
    if (picture_.reading.empty()) return;
    out_ += "<g class=\"lf-reading\">";
    // These atoms keep list order, without a depth sort, so `j` serves directly as the index into
    // missing_.
    for (int j = 0; j < static_cast<int>(picture_.reading.size()); ++j) {
      const PictureAtom& atom = picture_.reading[at(j)];
      const ScreenPoint spot = at_place(atom);
      if (!drawable(spot)) continue;
      out_ += "<circle class=\"lf-read-atom\" cx=\"" + number(spot.x) + "\" cy=\"" +
              number(spot.y) + "\" r=\"" +
              number(sphere_radius_bohr(element_style(atom.element)) * spot.scale) + "\">";
      atom_title(atom,
                 missing_[at(j)] ? "; full reading; missing in the conversion" : "; full reading");
      out_ += "</circle>";
    }
    out_ += "</g>";
  }

  // `r` is the radius of the sphere to be marked, and the gap keeps the mark clear of it. Any kind
  // other than "missing" and "excess" gets the square.
  void mark(std::string_view kind, double x, double y, double r) {
    const double s = r + kMarkGap;
    if (kind == "missing") {
      out_ += "<circle class=\"lf-mark-missing\" cx=\"" + number(x) + "\" cy=\"" + number(y) +
              "\" r=\"" + number(s) + "\" fill=\"none\" stroke=\"" + std::string(kMissingColour) +
              "\" stroke-width=\"2\" stroke-dasharray=\"4 3\"/>";
    } else if (kind == "excess") {
      // Two strokes make a cross. At x = 100, y = 50 and s = 10 the path is "M90 40L110 60M90
      // 60L110 40".
      out_ += "<path class=\"lf-mark-excess\" d=\"M" + number(x - s) + " " + number(y - s) + "L" +
              number(x + s) + " " + number(y + s) + "M" + number(x - s) + " " + number(y + s) +
              "L" + number(x + s) + " " + number(y - s) + "\" fill=\"none\" stroke=\"" +
              std::string(kExcessColour) + "\" stroke-width=\"2.5\"/>";
    } else {
      out_ += "<rect class=\"lf-mark-element\" x=\"" + number(x - s) + "\" y=\"" + number(y - s) +
              "\" width=\"" + number(2 * s) + "\" height=\"" + number(2 * s) +
              "\" fill=\"none\" stroke=\"" + std::string(kOtherElementColour) +
              "\" stroke-width=\"2\"/>";
    }
  }

  // `which` must hold indices into this very `atoms` list. Negative ones are dropped before at()
  // turns them into an unsigned index.
  void mark_atoms(const std::vector<PictureAtom>& atoms, const std::vector<int>& which,
                  std::string_view kind) {
    for (int i : which) {
      if (i < 0 || at(i) >= atoms.size()) continue;
      const ScreenPoint spot = at_place(atoms[at(i)]);
      if (!drawable(spot)) continue;
      mark(kind, spot.x, spot.y,
           sphere_radius_bohr(element_style(atoms[at(i)].element)) * spot.scale);
    }
  }

  void marks() {
    const DifferenceMarks& marks = picture_.marks;
    if (marks.missing.empty() && marks.excess.empty() && marks.other_element.empty()) return;
    out_ += "<g class=\"lf-marks\">";
    // A missing atom has no converted atom to mark, so its place and size come from the full
    // reading.
    mark_atoms(picture_.reading, marks.missing, "missing");
    mark_atoms(picture_.atoms, marks.excess, "excess");
    mark_atoms(picture_.atoms, marks.other_element, "element");
    out_ += "</g>";
  }

  void axis_labels() {
    out_ += "<g class=\"lf-labels\">";
    static constexpr const char* kNames[] = {"a", "b", "c"};
    for (int axis = 0; axis < 3; ++axis) {
      // Corners 1, 2 and 4 are the ends of a, b and c. The origin is at zero, so multiplying an
      // end by kAxisLabelAt moves the label along its axis.
      const Vector end = corner(1 << axis);
      const ScreenPoint p = project(
          projection_, {end[0] * kAxisLabelAt, end[1] * kAxisLabelAt, end[2] * kAxisLabelAt});
      if (!drawable(p)) continue;
      out_ += "<text class=\"lf-axis-label\" x=\"" + number(p.x) + "\" y=\"" + number(p.y) + "\">" +
              kNames[axis] + "</text>";
    }
    out_ += "</g>";
  }

  // `symbol_markup` goes out as it is and must be finished SVG; only `text` is escaped. `y` is the
  // text's baseline, and callers centre their symbols 4 units above it.
  void legend_line(double y, std::string_view symbol_markup, const std::string& text) {
    out_ += symbol_markup;
    out_ += "<text x=\"" + number(kDrawingSize + 28) + "\" y=\"" + number(y) + "\">";
    append_html_text(out_, text);
    out_ += "</text>";
  }

  void legend() {
    out_ += "<g class=\"lf-legend\">";
    const double x = kDrawingSize + 17;
    double y = 20;
    const int named = std::min<int>(kLegendElements, static_cast<int>(elements_.size()));
    const int front = static_cast<int>(kDepthFog.size()) - 1;
    for (int k = 0; k < named; ++k, y += 18) {
      const std::string& element = elements_[at(k)];
      legend_line(y,
                  "<circle cx=\"" + number(x) + "\" cy=\"" + number(y - 4) +
                      "\" r=\"6\" stroke=\"#333\" stroke-width=\"0.5\" fill=\"url(#" +
                      gradient_id(element_style(element), front) + ")\"/>",
                  element.empty() ? std::string("?") : element);
    }
    // With 15 elements of which 12 are named, this line reads "and 3 more".
    if (named < static_cast<int>(elements_.size())) {
      legend_line(y, "", "and " + std::to_string(elements_.size() - at(named)) + " more");
      y += 18;
    }
    if (!picture_.reading.empty()) {
      y += 8;
      legend_line(y,
                  "<circle class=\"lf-read-atom\" cx=\"" + number(x) + "\" cy=\"" + number(y - 4) +
                      "\" r=\"6\"/>",
                  "full reading");
      const DifferenceMarks& marks = picture_.marks;
      const std::pair<std::string_view, std::string> kinds[] = {
          {"missing", "missing (" + std::to_string(marks.missing.size()) + ")"},
          {"excess", "in excess (" + std::to_string(marks.excess.size()) + ")"},
          {"element", "other element (" + std::to_string(marks.other_element.size()) + ")"}};
      for (const auto& [kind, text] : kinds) {
        y += 18;
        // mark() adds kMarkGap again, so the half-size comes to 7 whatever the gap is, just around
        // the legend's circles of radius 6.
        mark(kind, x, y - 4, 6 - kMarkGap + 1);
        legend_line(y, "", text);
      }
    }
    out_ += "</g>";
  }

  // Held by reference: the picture must outlive the writer.
  const CellPicture& picture_;
  const Projection projection_;
  std::vector<std::string> elements_;  // in the order they first appear
  std::vector<bool> excess_, other_element_, missing_;
  std::string out_;
};

}  // namespace

std::string cell_svg(const CellPicture& picture, View view) {
  return SvgWriter(picture, view).write();
}

}  // namespace lf::picture
