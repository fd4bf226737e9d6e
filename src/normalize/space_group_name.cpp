/*
 * Finds entries of gemmi's space group table from a symbol or from a number. A symbol is respelt
 * step by step and each spelling is looked up until one is found; a number is accepted only where
 * it leaves no choice of setting. The results point into gemmi's own table, so callers must not
 * free them, and null means no match.
 */
#include "normalize/space_group_name.hpp"

#include <gemmi/symmetry.hpp>
#include <vector>

namespace lf::normalize {
namespace {

// The depth rises before the test and falls after it, so both braces go with the remark. A brace
// never closed removes the rest of the name.
std::string without_remarks(const std::string& name) {
  std::string out;
  int depth = 0;
  for (char c : name) {
    if (c == '{') ++depth;
    if (depth == 0 && c != '_') out += c;
    if (c == '}' && depth > 0) --depth;
  }
  const std::size_t first = out.find_first_not_of(' ');
  const std::size_t last = out.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

std::string without_spaces(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != ' ') out += c;
  return out;
}

// An old cubic symbol writes the 3 after a mirror or glide without its bar: "Pm3m" is "Pm-3m".
std::string with_cubic_bar(const std::string& compact) {
  // "Fd3m" becomes "Fd-3m"; "Pm-3m" and "P23" stay, since no listed letter stands right before
  // their 3.
  std::string out;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char before = i > 0 ? compact[i - 1] : ' ';
    if (compact[i] == '3' && std::string_view("mnabcde").find(before) != std::string_view::npos)
      out += '-';
    out += compact[i];
  }
  return out;
}

}  // namespace

const gemmi::SpaceGroup* group_named(const std::string& name, double alpha, double gamma) {
  const std::string plain = without_remarks(name);
  const std::string compact = without_spaces(plain);
  // The barred form comes last, so it is tried only when the closer spellings fail.
  for (const std::string& spelling : {name, plain, compact, with_cubic_bar(compact)}) {
    if (spelling.empty()) continue;
    if (const gemmi::SpaceGroup* group = gemmi::find_spacegroup_by_name(spelling, alpha, gamma))
      return group;
  }
  return nullptr;
}

const gemmi::SpaceGroup* group_numbered(int number) {
  const gemmi::SpaceGroup* only = nullptr;
  int settings = 0;
  for (const gemmi::SpaceGroup& group : gemmi::spacegroup_tables::main)
    if (group.number == number && ++settings == 1) only = &group;
  // The triclinic groups' other entries are centred cells no file means by the number alone.
  if (number == 1 || number == 2) return gemmi::find_spacegroup_by_number(number);
  // Number 14 has several settings and gives null, as does a number not in the table.
  return settings == 1 ? only : nullptr;
}

}  // namespace lf::normalize
