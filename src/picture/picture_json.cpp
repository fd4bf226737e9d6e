/*
 * Turns one picture into a compact JSON object appended to the caller's string. Elements are
 * written once, in a list of symbols, and each atom then refers to its element by its index there.
 * That list therefore has to be complete before the first atom is written, which the writer's
 * constructor sees to. Empty mark lists, an empty full reading and label lists without a label
 * leave out their keys.
 */
#include "picture/picture_json.hpp"

#include <algorithm>
#include <vector>

#include "core/basics/table_index.hpp"
#include "picture/element_style.hpp"
#include "picture/picture_summary.hpp"
#include "picture/web_text.hpp"

namespace lf::picture {
namespace {

constexpr int kFractionPlaces = 5;
constexpr int kVectorPlaces = 6;

class JsonWriter {
 public:
  JsonWriter(std::string& out, const CellPicture& picture) : out_(out), picture_(picture) {
    // Both atom lists are gone through here because "y" is written ahead of the atoms that index
    // it. Symbols first met while writing the atoms would be missing from it.
    for (const PictureAtom& atom : picture.atoms) symbol_of(atom.element);
    for (const PictureAtom& atom : picture.reading) symbol_of(atom.element);
  }

  void write() {
    out_ += "{\"s\":";
    append_json_string(out_, picture_summary(picture_));
    out_ += ",\"v\":[";
    for (int k = 0; k < 3; ++k)
      for (int r = 0; r < 3; ++r) {
        // The sum is 0 only for the first of the nine numbers, the one that takes no comma before
        // it.
        if (k + r > 0) out_ += ',';
        append_number(out_, picture_.vectors[at(k)][at(r)], kVectorPlaces);
      }
    out_ += "],\"y\":[";
    for (std::size_t s = 0; s < symbols_.size(); ++s) {
      if (s > 0) out_ += ',';
      out_ += '[';
      append_json_string(out_, symbols_[s]);
      // A symbol unknown to the element table is still listed under its own text, paired with
      // entry 0.
      out_ += ',' + std::to_string(element_style(symbols_[s])) + ']';
    }
    out_ += ']';
    atoms("a", "l", picture_.atoms);
    if (!picture_.reading.empty()) atoms("r", "rl", picture_.reading);
    marks("m", picture_.marks.missing);
    marks("x", picture_.marks.excess);
    marks("d", picture_.marks.other_element);
    out_ += '}';
  }

 private:
  // Returns the element's index in symbols_, adding it at the end when it is new: Na, Cl, Na give
  // 0, 1, 0. After the constructor it finds every element of the picture and adds none.
  int symbol_of(const std::string& element) {
    const auto known = std::find(symbols_.begin(), symbols_.end(), element);
    if (known != symbols_.end()) return static_cast<int>(known - symbols_.begin());
    symbols_.push_back(element);
    return static_cast<int>(symbols_.size()) - 1;
  }

  void atoms(const char* key, const char* labels_key, const std::vector<PictureAtom>& atoms) {
    out_ += ",\"";
    out_ += key;
    out_ += "\":[";
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      const PictureAtom& atom = atoms[i];
      if (i > 0) out_ += ',';
      out_ += std::to_string(symbol_of(atom.element));
      for (double v : atom.frac) {
        out_ += ',';
        append_number(out_, v, kFractionPlaces);
      }
      out_ += ',' + std::to_string(atom.site);
      if (atom.site >= 1 && !atom.label.empty()) {
        // Sites count from 1, so the label of site 3 goes to index 2, and sites without a label
        // before it hold empty strings. Where several atoms share a site, the last label that is
        // not empty stays.
        if (labels.size() < at(atom.site)) labels.resize(at(atom.site));
        labels[at(atom.site - 1)] = atom.label;
      }
    }
    out_ += ']';
    if (labels.empty()) return;
    out_ += ",\"";
    out_ += labels_key;
    out_ += "\":[";
    for (std::size_t s = 0; s < labels.size(); ++s) {
      if (s > 0) out_ += ',';
      append_json_string(out_, labels[s]);
    }
    out_ += ']';
  }

  void marks(const char* key, const std::vector<int>& which) {
    if (which.empty()) return;
    out_ += ",\"";
    out_ += key;
    out_ += "\":[";
    for (std::size_t i = 0; i < which.size(); ++i) {
      if (i > 0) out_ += ',';
      out_ += std::to_string(which[i]);
    }
    out_ += ']';
  }

  std::string& out_;
  const CellPicture& picture_;
  std::vector<std::string> symbols_;  // in the order they first appear
};

}  // namespace

void append_picture_json(std::string& out, const CellPicture& picture) {
  JsonWriter(out, picture).write();
}

}  // namespace lf::picture
