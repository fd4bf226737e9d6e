#include "normalize/sites.hpp"

#include <cmath>
#include <gemmi/cif.hpp>
#include <gemmi/smcif.hpp>

#include "core/run/limits.hpp"
#include "normalize/refusal.hpp"
#include "normalize/site_label.hpp"

namespace lf::normalize {
namespace {

namespace cif = gemmi::cif;

std::string described(std::size_t number, const std::string& label) {
  return "site " + std::to_string(number) + " '" + label + "'";
}

// A type symbol kept as the file gives it ("O2-", "Fe3+") when it is one plain item naming
// the same element; otherwise the element's own symbol.
std::string plain_type_symbol(const gemmi::SmallStructure::Site& site, bool file_has_symbols) {
  const std::string element = site.element.name();
  if (!file_has_symbols || site.type_symbol.empty()) return element;
  for (char c : site.type_symbol) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '+' && c != '-') return element;
  }
  const char first = site.type_symbol[0];
  if (first < 'A' || first > 'Z') return element;
  return site.type_symbol;
}

PlainSite plain_site(const gemmi::SmallStructure::Site& site, std::size_t number,
                     bool file_has_symbols) {
  if (site.element == gemmi::El::X)
    throw Refusal(
        described(number, site.label) + ": its " +
        (file_has_symbols ? "type symbol '" + site.type_symbol + "'" : std::string("label")) +
        " names no element");
  PlainSite plain;
  plain.xyz = {site.fract.x, site.fract.y, site.fract.z};
  static constexpr const char* kNames[3] = {"x", "y", "z"};
  for (std::size_t i = 0; i < 3; ++i)
    if (!std::isfinite(plain.xyz[i]))
      throw Refusal(described(number, site.label) + ": its " + kNames[i] +
                    " is not a number the full reader reads");
  plain.occupancy = site.occ;
  if (!std::isfinite(plain.occupancy))
    throw Refusal(described(number, site.label) + ": its occupancy is not a number");
  plain.type_symbol = plain_type_symbol(site, file_has_symbols);
  plain.label = site.label;  // made into the converter's form when the row is laid out
  plain.element = site.element.name();
  return plain;
}

}  // namespace

std::vector<PlainSite> read_sites(const cif::Block& block) {
  cif::Block& b = const_cast<cif::Block&>(block);
  const gemmi::SmallStructure structure = gemmi::make_small_structure_from_block(block);
  if (structure.sites.empty())
    throw Refusal(b.find_values("_atom_site_label").item() == nullptr
                      ? "no atom sites (the site table has no _atom_site_label)"
                      : "no atom sites");
  if (structure.sites.size() > static_cast<std::size_t>(kMaxSites))
    throw Refusal(std::to_string(structure.sites.size()) + " sites, the converter holds " +
                  std::to_string(kMaxSites));
  const bool file_has_symbols = b.find_values("_atom_site_type_symbol").item() != nullptr;
  std::vector<PlainSite> sites;
  sites.reserve(structure.sites.size());
  for (std::size_t i = 0; i < structure.sites.size(); ++i)
    sites.push_back(plain_site(structure.sites[i], i + 1, file_has_symbols));
  return sites;
}

}  // namespace lf::normalize
