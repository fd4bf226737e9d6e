/*
 * Finds the symmetry operations of a block and brings each into the converter's terms:
 * coefficients of -1, 0 and 1 and translations in twelfths. read_operations tries the sources in
 * turn, and a source that returns nothing passes the question to the next, while a Refusal ends
 * the search. Whatever the source in the file, its operations go through plain_operation, and
 * operation_text relies on the checks made there when it writes them out.
 */
#include "normalize/operations.hpp"

#include <cmath>
#include <exception>
#include <gemmi/cif.hpp>
#include <gemmi/numb.hpp>
#include <gemmi/symmetry.hpp>

#include "core/header/tags.hpp"
#include "core/run/limits.hpp"
#include "normalize/decimal_translations.hpp"
#include "normalize/refusal.hpp"
#include "normalize/space_group_name.hpp"

namespace lf::normalize {
namespace {

namespace cif = gemmi::cif;

constexpr int kDen = gemmi::Op::DEN;  // gemmi's operations count in 24ths

// Twelfths that one fraction n/d with n of 1 to 6 and d of 2 to 6 names: what the converter's
// parser stores exactly. Index: twelfths 0 to 11; empty where none does.
constexpr const char* kFractions[12] = {"",    "", "1/6", "1/4", "1/3", "",
                                        "1/2", "", "2/3", "3/4", "5/6", ""};

// The order of the tags is their precedence. A tag whose value is "?" or "." is passed over, so a
// later tag still gets its chance; as_string takes off the CIF quotes. An empty result stands for
// no value at all.
std::string first_value(const cif::Block& block, std::initializer_list<const char*> tags) {
  for (const char* tag : tags)
    if (const std::string* value = const_cast<cif::Block&>(block).find_value(tag))
      if (!cif::is_null(*value)) return cif::as_string(*value);
  return {};
}

std::string described(int number, const std::string& text) {
  return "operation " + std::to_string(number) + " '" + text + "'";
}

PlainOperation plain_operation(const gemmi::Op& op, int number, const std::string& text) {
  PlainOperation plain;
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      const int value = op.rot[r][c];
      if (value != 0 && value != kDen && value != -kDen)
        throw Refusal(described(number, text) +
                      ": the converter holds coefficients of -1, 0 and 1 only");
      // The division is exact, since only -24, 0 and 24 get this far.
      plain.rotation[r][c] = value / kDen;
    }
    // The remainder of a negative number is negative in C++, hence the second step: -1/4 is -6 of
    // 24, which becomes 18 and then 9 twelfths, the same shift as 3/4 within the cell.
    const int tran = ((op.tran[r] % kDen) + kDen) % kDen;
    // An odd count of 24ths is no whole twelfth (1/8 is 3), and an empty table entry has no single
    // fraction (5/12 is 10, entry 5). Zero is let through by itself, because entry 0 is empty too
    // but means no translation.
    if (tran % 2 != 0 || (tran != 0 && kFractions[tran / 2][0] == '\0'))
      throw Refusal(described(number, text) +
                    ": the converter reads translations of halves, thirds, quarters and sixths "
                    "only");
    plain.twelfths[r] = tran / 2;
  }
  // Coefficients can pass one by one and still make no operation: "x,x,z" has two equal rows and
  // determinant 0.
  if (op.det_rot() == 0)
    throw Refusal(described(number, text) + ": no operation (its matrix is singular)");
  return plain;
}

std::vector<PlainOperation> checked_count(std::vector<PlainOperation> operations) {
  if (operations.size() > static_cast<std::size_t>(kMaxOps))
    throw Refusal(std::to_string(operations.size()) + " operations, the converter holds " +
                  std::to_string(kMaxOps));
  return operations;
}

// The file's own list; absent when the block has none.
std::optional<std::vector<PlainOperation>> listed_operations(const cif::Block& block) {
  cif::Block& b = const_cast<cif::Block&>(block);
  cif::Column column = b.find_values(std::string(kOperationTagXyz));
  if (column.item() == nullptr) column = b.find_values(std::string(kOperationTagSymop));
  // Only a missing list leads on to the symbols. A list with an unreadable or unsuitable entry is
  // refused instead, so the file's own operations are not silently swapped for others.
  if (column.item() == nullptr) return std::nullopt;
  std::vector<PlainOperation> operations;
  int number = 0;
  for (const std::string& value : column) {
    ++number;
    const std::string text = cif::as_string(value);
    std::string why;
    // Three outcomes: a filled `why` refuses the operation, a returned text replaces the original
    // for parsing, and neither means the original is parsed as it stands. Messages quote the
    // original in each case.
    const std::optional<std::string> fractions = with_fractions(text, why);
    if (!why.empty()) throw Refusal(described(number, text) + ": " + why);
    gemmi::Op op;
    try {
      op = gemmi::parse_triplet(fractions ? *fractions : text);
    } catch (const std::exception&) {
      throw Refusal(described(number, text) + " cannot be read");
    }
    operations.push_back(plain_operation(op, number, text));
  }
  return operations;
}

std::vector<PlainOperation> group_operations(const gemmi::GroupOps& group,
                                             const std::string& symbol) {
  std::vector<PlainOperation> operations;
  for (int n = 0; n < group.order(); ++n) {
    const gemmi::Op op = group.get_op(n);
    // The text carries its own inner quotes, because described() adds the outer pair: "operation 2
    // '-x,-y,-z' of 'P -1'".
    operations.push_back(plain_operation(op, n + 1, op.triplet() + "' of '" + symbol));
  }
  return operations;
}

std::optional<std::vector<PlainOperation>> hall_operations(const cif::Block& block,
                                                           std::vector<std::string>& warnings) {
  const std::string hall =
      first_value(block, {"_space_group_name_Hall", "_symmetry_space_group_name_Hall"});
  if (hall.empty()) return std::nullopt;
  gemmi::GroupOps group;
  try {
    group = gemmi::symops_from_hall(hall.c_str());
  } catch (const std::exception&) {
    // An unreadable Hall symbol is only a warning, so that the Hermann-Mauguin symbol can still
    // supply the operations.
    warnings.push_back("the Hall symbol '" + hall + "' cannot be read");
    return std::nullopt;
  }
  return group_operations(group, hall);
}

std::optional<std::vector<PlainOperation>> symbol_operations(const cif::Block& block, double alpha,
                                                             double gamma,
                                                             std::vector<std::string>& warnings) {
  const std::string name = space_group_name(block);
  if (name.empty()) return std::nullopt;
  const gemmi::SpaceGroup* group = group_named(name, alpha, gamma);
  if (group == nullptr) {
    warnings.push_back("the Hermann-Mauguin symbol '" + name + "' is not in the table");
    return std::nullopt;
  }
  // Both lookups point into the same gemmi table, so comparing pointers tells whether gemmi alone
  // would have chosen this entry. If not, the user is told which one was taken.
  if (gemmi::find_spacegroup_by_name(name, alpha, gamma) != group)
    warnings.push_back("the Hermann-Mauguin symbol '" + name + "' is read as '" + group->xhm() +
                       "'");
  return group_operations(group->operations(), name);
}

std::optional<std::vector<PlainOperation>> number_operations(const cif::Block& block,
                                                             std::vector<std::string>& warnings) {
  const std::string text =
      first_value(block, {"_space_group_IT_number", "_symmetry_Int_Tables_number"});
  if (text.empty()) return std::nullopt;
  const double value = cif::as_number(text);
  // Written as a negated test so that NaN, which fails every comparison, is turned away too. It
  // also drops fractions such as 14.5 and keeps the cast below in range.
  if (!(value >= 1 && value <= 230 && value == std::floor(value))) return std::nullopt;
  const int number = static_cast<int>(value);
  const gemmi::SpaceGroup* group = group_numbered(number);
  if (group == nullptr) {
    warnings.push_back("space group number " + text + " has several settings; none is taken");
    return std::nullopt;
  }
  // This source words its own warning, which names the number and the setting, so read_operations
  // adds none for it.
  warnings.push_back("no operation list: the operations of space group number " + text + " ('" +
                     group->xhm() + "', its only setting) are written");
  return group_operations(group->operations(), group->xhm());
}

}  // namespace

std::string space_group_name(const cif::Block& block) {
  return first_value(block, {"_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"});
}

std::vector<PlainOperation> read_operations(const cif::Block& block, double alpha, double gamma,
                                            std::vector<std::string>& warnings) {
  // The count is checked here for each source alike, since a symbol can expand to too many
  // operations just as a list can.
  if (auto listed = listed_operations(block)) return checked_count(std::move(*listed));
  if (auto from_hall = hall_operations(block, warnings)) {
    warnings.push_back("no operation list: the operations of the Hall symbol are written");
    return checked_count(std::move(*from_hall));
  }
  if (auto from_symbol = symbol_operations(block, alpha, gamma, warnings)) {
    warnings.push_back(
        "no operation list: the operations of the Hermann-Mauguin symbol are written");
    return checked_count(std::move(*from_symbol));
  }
  if (auto from_number = number_operations(block, warnings))
    return checked_count(std::move(*from_number));
  warnings.push_back("no operation list and no space-group symbol: only the identity is written");
  // The rotation and the translation start as zeros, so setting the diagonal completes x,y,z.
  PlainOperation identity;
  for (std::size_t i = 0; i < 3; ++i) identity.rotation[i][i] = 1;
  return {identity};
}

// Writes each row as its letters and then its translation: the row {1, -1, 0} with 8 twelfths
// gives "x-y+2/3". A plus sign is left out before the first letter. No row comes out empty,
// because plain_operation refuses a singular matrix, and a nonzero translation has its fraction in
// the table for the same reason. The translation can always be added with a plus, as it was
// brought into 0 to 11.
std::string operation_text(const PlainOperation& operation) {
  static constexpr char kLetters[3] = {'x', 'y', 'z'};
  std::string text;
  for (std::size_t r = 0; r < 3; ++r) {
    if (r > 0) text += ',';
    bool first = true;
    for (std::size_t c = 0; c < 3; ++c) {
      const int coefficient = operation.rotation[r][c];
      if (coefficient == 0) continue;
      if (coefficient < 0)
        text += '-';
      else if (!first)
        text += '+';
      text += kLetters[c];
      first = false;
    }
    const int twelfths = operation.twelfths[r];
    if (twelfths != 0) {
      text += '+';
      text += kFractions[twelfths];
    }
  }
  return text;
}

}  // namespace lf::normalize
