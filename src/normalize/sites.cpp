/*
 * Turns the site table of a CIF block into plain sites, each with a label, coordinates, an
 * occupancy, an element and a type symbol that agrees with that element. Each row is read by an
 * object of its own, which either yields a site, drops the row with a warning, or throws a refusal
 * that ends the whole reading. Rows are numbered as they stand in the table, dropped ones
 * included, so messages point to the row in the file. The checks on the whole list come after the
 * last row.
 */
#include "normalize/sites.hpp"

#include <cmath>
#include <gemmi/cif.hpp>
#include <gemmi/numb.hpp>
#include <gemmi/small.hpp>
#include <gemmi/util.hpp>
#include <optional>

#include "core/run/limits.hpp"
#include "normalize/coordinate_value.hpp"
#include "normalize/label_element.hpp"
#include "normalize/refusal.hpp"

namespace lf::normalize {
namespace {

namespace cif = gemmi::cif;

// The order must match the tags given to the table search in read_sites, and x, y and z must stay
// consecutive because read_coordinates counts up from kX.
enum Column { kLabel, kSymbol, kX, kY, kZ, kOccupancy, kCalcFlag };

std::string described(std::size_t number, const std::string& label) {
  return "site " + std::to_string(number) + " '" + label + "'";
}

// Accepts an upper-case letter followed by letters, digits and signs, such as "Si4+"; a blank,
// quote or bracket makes the symbol unfit to be passed on as written.
bool plain_symbol_text(const std::string& symbol) {
  if (symbol.empty() || symbol[0] < 'A' || symbol[0] > 'Z') return false;
  for (char c : symbol) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '+' && c != '-') return false;
  }
  return true;
}

// The element a type symbol names ("O2-" names O); empty when it names none.
std::string element_of_symbol(const std::string& symbol) {
  gemmi::SmallStructure::Site site;
  gemmi::split_element_and_charge(symbol, &site);
  return site.element == gemmi::El::X ? std::string() : std::string(site.element.name());
}

// One row of the site table, and what became of it.
class RowReading {
 public:
  // The label is read first because every message names it. The row and the warnings are held by
  // reference, so both must outlive the reading.
  RowReading(cif::Table::Row& row, std::size_t number, std::vector<std::string>& warnings)
      : row_(row), number_(number), warnings_(warnings) {
    site_.label = row_.has(kLabel) ? cif::as_string(row_[kLabel]) : std::string();
  }

  // The site, or nothing when it is dropped (with a warning).
  std::optional<PlainSite> site() {
    // Rows are dropped before the element is looked for, so a dummy site or one without
    // coordinates cannot cause a refusal by a symbol that names no element.
    if (is_dummy()) return dropped("a dummy site (calc flag dum)");
    if (!read_coordinates()) return std::nullopt;
    // An absent column or a "?" counts as full occupancy.
    site_.occupancy = row_.has(kOccupancy) ? cif::as_number(row_[kOccupancy], 1.0) : 1.0;
    if (!std::isfinite(site_.occupancy))
      throw Refusal(described(number_, site_.label) + ": its occupancy is not a number");
    if (site_.occupancy == 0.0) return dropped("its occupancy is 0");
    read_element();
    return site_;
  }

 private:
  bool is_dummy() const {
    return row_.has(kCalcFlag) && gemmi::iequal(cif::as_string(row_[kCalcFlag]), "dum");
  }

  // Returns the empty result so that a caller can warn and give up in one statement;
  // read_coordinates uses it for the warning alone.
  std::nullopt_t dropped(const std::string& why) {
    warnings_.push_back(described(number_, site_.label) + " is dropped: " + why);
    return std::nullopt;
  }

  bool read_coordinates() {
    static constexpr const char* kNames[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      // A missing column is read as "?", so it takes the same path as an unknown value in the row.
      // The first bad coordinate ends the loop, giving one warning per site.
      const std::string text = row_.has(kX + i) ? row_[kX + i] : std::string("?");
      const std::optional<double> value = coordinate_value(cif::as_string(text));
      if (!value) {
        dropped(std::string("its ") + kNames[i] + " '" + text + "' is not a number");
        return false;
      }
      site_.xyz[static_cast<std::size_t>(i)] = *value;
    }
    return true;
  }

  // A type symbol that names no element itself ("Ow" of a water oxygen) may still begin with
  // one; the guess is said by a warning.
  std::string element_of_symbol_prefix(const std::string& symbol) {
    const std::optional<std::string> guessed = element_from_label_prefix(symbol);
    if (!guessed)
      throw Refusal(described(number_, site_.label) + ": its type symbol '" + symbol +
                    "' names no element");
    warnings_.push_back(described(number_, site_.label) + ": its type symbol '" + symbol +
                        "' names no element: " + *guessed + " is taken from its prefix");
    return *guessed;
  }

  // Settles the element first and the type symbol last. "O2-" gives O and stays as the symbol; a
  // symbol whose element was only guessed from its prefix is replaced by the bare element at the
  // end.
  void read_element() {
    const std::string symbol =
        row_.has(kSymbol) && !cif::is_null(row_[kSymbol]) ? cif::as_string(row_[kSymbol]) : "";
    std::string element;
    if (!symbol.empty()) {
      element = element_of_symbol(symbol);
      if (element.empty()) element = element_of_symbol_prefix(symbol);
      if (plain_symbol_text(symbol) && element_of_symbol(symbol) == element)
        site_.type_symbol = symbol;
    } else {
      const std::optional<std::string> guessed = element_from_label_prefix(site_.label);
      if (!guessed) throw Refusal(described(number_, site_.label) + ": its label names no element");
      element = *guessed;
      // A label that a full reader takes the same element from ("O1", "Fe2") is no guess.
      const bool given_as_null = row_.has(kSymbol);
      // Without a symbol column "O1" passes silently, but a "?" in that column brings a warning
      // even for "O1".
      if (given_as_null || element_of_symbol(site_.label) != element)
        warnings_.push_back(described(number_, site_.label) + " has no type symbol" +
                            (given_as_null ? " ('" + row_[kSymbol] + "')" : std::string()) + ": " +
                            element + " is taken from its label");
    }
    if (element == "D") {
      // The converter's element table has no D, and it tells hydrogen by the symbol H alone.
      warnings_.push_back(described(number_, site_.label) + ": deuterium is written as H");
      element = "H";
      site_.type_symbol.clear();
    }
    site_.element = element;
    // Catches each case where no symbol was kept: none given, a guessed element, unfit characters,
    // or deuterium, whose symbol was cleared above.
    if (site_.type_symbol.empty() || element_of_symbol(site_.type_symbol) != element)
      site_.type_symbol = element;
  }

  cif::Table::Row& row_;
  std::size_t number_;
  std::vector<std::string>& warnings_;
  PlainSite site_;
};

}  // namespace

std::vector<PlainSite> read_sites(const cif::Block& block, std::vector<std::string>& warnings) {
  // The table search needs a block that is not const; the block is only read here.
  cif::Block& b = const_cast<cif::Block&>(block);
  if (b.find_values("_atom_site_label").item() == nullptr)
    throw Refusal("no atom sites (the site table has no _atom_site_label)");
  // A leading "?" marks a column as optional, which is why the row reader asks whether it is there
  // before using it. The label alone is required.
  cif::Table table = b.find("_atom_site_", {"label", "?type_symbol", "?fract_x", "?fract_y",
                                            "?fract_z", "?occupancy", "?calc_flag"});
  std::vector<PlainSite> sites;
  std::size_t rows = 0;
  for (cif::Table::Row row : table) {
    ++rows;
    if (std::optional<PlainSite> site = RowReading(row, rows, warnings).site())
      sites.push_back(std::move(*site));
  }
  if (rows == 0) throw Refusal("no atom sites");
  if (sites.empty()) throw Refusal("no atom sites left: every site is dropped");
  // Counted after dropping, so dropped rows do not use up the converter's limit.
  if (sites.size() > static_cast<std::size_t>(kMaxSites))
    throw Refusal(std::to_string(sites.size()) + " sites, the converter holds " +
                  std::to_string(kMaxSites));
  return sites;
}

}  // namespace lf::normalize
