/*
 * Turns a ConversionResult into nested tuples of plain Python values and builds an equal one from
 * them, for pickling. Each writer has a reader that takes the same positions in the same order, so
 * the two must be changed together, along with the format number. The readers check types and
 * lengths before they copy, and report a bad state as ValueError. Number arrays travel as their
 * raw memory, texts as bytes, and absent parts as None.
 */
#include "result_state.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace py = pybind11;

namespace lf::python {
namespace {

// Changed whenever the tuple's layout changes, so that an old pickle is refused, not misread.
constexpr int kStateFormat = 2;

// Throws a value_error, which is no cast_error, so it passes through the handler in
// result_from_state with its message unchanged.
[[noreturn]] void refuse(const std::string& what) {
  throw py::value_error("not the state of a latticefiller ConversionResult: " + what);
}

// Copies the elements as they lie in memory, in the machine's own byte order, so T must be a type
// that memcpy can restore. An empty vector gives empty bytes.
template <typename T>
py::bytes bytes_of(const std::vector<T>& values) {
  return py::bytes(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// None and empty bytes stay distinct, so a text that is present but empty comes back present.
py::object optional_bytes(const std::optional<std::string>& text) {
  return text ? py::object(py::bytes(*text)) : py::object(py::none());
}

std::string text_from(py::handle value, const char* what) {
  if (!PyBytes_Check(value.ptr())) refuse(std::string(what) + " is not bytes");
  return value.cast<std::string>();
}

std::optional<std::string> optional_text_from(py::handle value, const char* what) {
  if (value.is_none()) return std::nullopt;
  return text_from(value, what);
}

// `count` values of T from their bytes.
template <typename T>
std::vector<T> values_from(py::handle value, std::size_t count, const char* what) {
  // The length is compared before the vector is made, so a wrong count is refused without reading
  // past the bytes. For 9 doubles of 8 bytes, exactly 72 bytes are accepted.
  const std::string bytes = text_from(value, what);
  if (bytes.size() != count * sizeof(T)) refuse(std::string(what) + " has the wrong length");
  std::vector<T> values(count);
  // An empty vector may have a null data pointer, which memcpy must not be given even for no
  // bytes.
  if (count != 0) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

// For arrays whose length is not known beforehand: the count comes from the bytes, which must make
// up whole items. With 9 four-byte integers to an item, 72 bytes give 18 values, or two items, and
// 40 bytes are refused.
template <typename T>
std::vector<T> all_values_from(py::handle value, std::size_t per_item, const char* what) {
  const std::size_t size = text_from(value, what).size();
  if (size % (per_item * sizeof(T)) != 0) refuse(std::string(what) + " has the wrong length");
  return values_from<T>(value, size / sizeof(T), what);
}

// An integer in [0, last] as an enumeration.
template <typename E>
E enum_from(py::handle value, E last, const char* what) {
  // A value that is no integer makes the cast throw, which result_from_state turns into a
  // ValueError. The range test relies on the caller naming the highest enumerator, so one added
  // after it must replace it in the call.
  const long number = value.cast<long>();
  if (number < 0 || number > static_cast<long>(last)) refuse(std::string(what) + " is unknown");
  return static_cast<E>(number);
}

py::tuple tuple_from(py::handle value, std::size_t size, const char* what) {
  // The type is tested first, so the length is only asked of a tuple. With the size settled here,
  // callers can index the items without further checks.
  if (!PyTuple_Check(value.ptr()) || py::len(value) != size)
    refuse(std::string(what) + " is not a tuple of " + std::to_string(size));
  return py::reinterpret_borrow<py::tuple>(value);
}

// The order here is the one outcome_from reads: nine items, the eighth being a tuple of the six
// warning counts.
py::tuple outcome_state(const RunOutcome& o) {
  const RunWarnings& w = o.warnings;
  return py::make_tuple(
      o.exit_status, py::bytes(o.standard_error), static_cast<int>(o.ending),
      static_cast<int>(o.stop), o.operations, o.sites, o.atoms,
      py::make_tuple(w.partial_occupancy, w.not_an_operation, w.unidentified_character,
                     w.kdum_error, w.translation_in_fifths, w.unreadable_row),
      o.open_error);
}

RunOutcome outcome_from(py::handle value) {
  const py::tuple t = tuple_from(value, 9, "the outcome");
  RunOutcome o;
  o.exit_status = t[0].cast<int>();
  o.standard_error = text_from(t[1], "standard error");
  o.ending = enum_from(t[2], Ending::kFailed, "the ending");
  o.stop = enum_from(t[3], StopReason::kWriteFailed, "the stop reason");
  o.operations = t[4].cast<std::int32_t>();
  o.sites = t[5].cast<std::int32_t>();
  o.atoms = t[6].cast<std::int32_t>();
  const py::tuple w = tuple_from(t[7], 6, "the warnings");
  o.warnings = {w[0].cast<std::int32_t>(), w[1].cast<std::int32_t>(), w[2].cast<std::int32_t>(),
                w[3].cast<std::int32_t>(), w[4].cast<std::int32_t>(), w[5].cast<std::int32_t>()};
  o.open_error = t[8].cast<int>();
  return o;
}

// Symbols are joined without separators, because symbols_from cuts them apart by their fixed size.
// Labels vary in length and so go in a list, one bytes object each.
py::tuple structure_state(const Structure& s) {
  std::string symbols;
  for (const Symbol& symbol : s.symbols) symbols.append(symbol.view());
  py::list labels;
  for (const std::string& label : s.labels) labels.append(py::bytes(label));
  const std::vector<double> cell(s.cell_vectors.begin(), s.cell_vectors.end());
  return py::make_tuple(bytes_of(cell), py::bytes(symbols), bytes_of(s.fractional),
                        bytes_of(s.cartesian), bytes_of(s.nearest), bytes_of(s.site_of_atom),
                        labels, bytes_of(s.occupancies), bytes_of(s.rotations),
                        bytes_of(s.translation_twelfths), bytes_of(s.translations));
}

std::vector<Symbol> symbols_from(py::handle value) {
  const std::string text = text_from(value, "the symbols");
  // The text has to divide evenly into symbols: were the size 4, 12 bytes would give three symbols
  // and 10 would be refused.
  if (text.size() % Symbol::size() != 0) refuse("the symbols have the wrong length");
  std::vector<Symbol> symbols(text.size() / Symbol::size());
  for (std::size_t n = 0; n < symbols.size(); ++n)
    symbols[n].assign(std::string_view(text).substr(n * Symbol::size(), Symbol::size()));
  return symbols;
}

Structure structure_from(py::handle value) {
  const py::tuple t = tuple_from(value, 11, "the structure");
  Structure s;
  const std::vector<double> cell = values_from<double>(t[0], 9, "the cell vectors");
  std::copy(cell.begin(), cell.end(), s.cell_vectors.begin());
  s.symbols = symbols_from(t[1]);
  // The number of symbols sets the length demanded of each per-atom array below: two atoms need 6
  // fractional coordinates, 6 Cartesian ones and 2 nearest distances.
  const std::size_t atoms = s.symbols.size();
  s.fractional = values_from<double>(t[2], 3 * atoms, "the fractional coordinates");
  s.cartesian = values_from<double>(t[3], 3 * atoms, "the Cartesian coordinates");
  s.nearest = values_from<double>(t[4], atoms, "the nearest distances");
  s.site_of_atom = values_from<std::int32_t>(t[5], atoms, "the sites of the atoms");
  if (!PyList_Check(t[6].ptr()) || py::len(t[6]) != atoms) refuse("the labels are no list");
  for (py::handle label : t[6]) s.labels.push_back(text_from(label, "a label"));
  s.occupancies = values_from<double>(t[7], atoms, "the occupancies");
  s.rotations = all_values_from<std::int32_t>(t[8], 9, "the rotations");
  // The rotations are read first because they give the number of operations, nine integers each.
  // Both forms of the translations must then hold three values for each operation.
  const std::size_t operations = s.rotations.size() / 9;
  s.translation_twelfths = values_from<std::int32_t>(t[9], 3 * operations, "the translations");
  s.translations = values_from<double>(t[10], 3 * operations, "the translations");
  return s;
}

// None says that no check was made, which differs from a check with an empty list of differences.
py::object check_state(const std::optional<check::FileCheck>& file_check) {
  if (!file_check) return py::none();
  py::list differences;
  for (const check::Difference& d : file_check->differences)
    differences.append(py::make_tuple(static_cast<int>(d.category), d.number,
                                      py::bytes(d.converter), py::bytes(d.full),
                                      py::bytes(d.evidence)));
  return py::make_tuple(static_cast<int>(file_check->verdict), differences);
}

std::optional<check::FileCheck> check_from(py::handle value) {
  if (value.is_none()) return std::nullopt;
  const py::tuple t = tuple_from(value, 2, "the check");
  check::FileCheck file_check;
  // The verdict and each category are held to their enumerations' ranges before they are stored.
  file_check.verdict = enum_from(t[0], check::Verdict::kUnreadable, "the verdict");
  if (!PyList_Check(t[1].ptr())) refuse("the differences are no list");
  for (py::handle item : t[1]) {
    const py::tuple d = tuple_from(item, 5, "a difference");
    file_check.differences.push_back({enum_from(d[0], check::Category::kCloseAtoms, "the category"),
                                      d[1].cast<int>(), text_from(d[2], "a value"),
                                      text_from(d[3], "a value"), text_from(d[4], "evidence")});
  }
  return file_check;
}

// What the drawing shows beside the converted cell where a check differed: the full reading's
// atoms, the marks and, for a conversion without atoms, the full reading's cell.
py::tuple drawing_state(const ConvertedFile& f) {
  py::list reading;
  for (const picture::PictureAtom& atom : f.drawn_reading) {
    // The array is copied to a vector because bytes_of takes only vectors; drawing_from reads the
    // same three doubles back.
    const std::vector<double> frac(atom.frac.begin(), atom.frac.end());
    reading.append(
        py::make_tuple(py::bytes(atom.element), bytes_of(frac), atom.site, py::bytes(atom.label)));
  }
  py::object cell = py::none();
  if (f.drawn_cell) {
    std::vector<double> values;
    for (const std::array<double, 3>& vector : *f.drawn_cell)
      values.insert(values.end(), vector.begin(), vector.end());
    cell = bytes_of(values);
  }
  const picture::DifferenceMarks& m = f.drawn_marks;
  return py::make_tuple(reading, bytes_of(m.missing), bytes_of(m.excess), bytes_of(m.other_element),
                        cell);
}

void drawing_from(py::handle value, ConvertedFile& f) {
  const py::tuple t = tuple_from(value, 5, "the drawing");
  if (!PyList_Check(t[0].ptr())) refuse("the drawn atoms are no list");
  for (py::handle item : t[0]) {
    const py::tuple a = tuple_from(item, 4, "a drawn atom");
    picture::PictureAtom atom;
    atom.element = text_from(a[0], "an element");
    const std::vector<double> frac = values_from<double>(a[1], 3, "a drawn position");
    std::copy(frac.begin(), frac.end(), atom.frac.begin());
    atom.site = a[2].cast<int>();
    atom.label = text_from(a[3], "a label");
    f.drawn_reading.push_back(std::move(atom));
  }
  // Each mark is a single int, so the number of marks follows from the length of the bytes, and
  // empty bytes give no marks.
  f.drawn_marks.missing = all_values_from<int>(t[1], 1, "the marks");
  f.drawn_marks.excess = all_values_from<int>(t[2], 1, "the marks");
  f.drawn_marks.other_element = all_values_from<int>(t[3], 1, "the marks");
  // None leaves the drawn cell unset, and picture_of_result then uses the converted structure's
  // own vectors.
  if (!t[4].is_none()) {
    const std::vector<double> cell = values_from<double>(t[4], 9, "the drawn cell");
    std::array<std::array<double, 3>, 3> vectors{};
    // Undoes the flattening in drawing_state: value 5 goes to vector 5 / 3 = 1, component 5 % 3 =
    // 2.
    for (std::size_t k = 0; k < 9; ++k) vectors[k / 3][k % 3] = cell[k];
    f.drawn_cell = vectors;
  }
}

ConversionResult checked_result_from(const py::tuple& state) {
  const py::tuple t = tuple_from(state, 9, "the result");
  // The format is compared before any other item is read, so a state with another layout is
  // refused by its number and not by some later mismatch.
  if (t[0].cast<int>() != kStateFormat) refuse("its format is not this module's");
  ConvertedFile file;
  file.output = text_from(t[2], "the output");
  file.outcome = outcome_from(t[3]);
  file.structure = structure_from(t[4]);
  file.check = check_from(t[5]);
  file.fix = optional_text_from(t[6], "the fix");
  file.normalized = optional_text_from(t[7], "the normalized text");
  drawing_from(t[8], file);
  return ConversionResult(std::move(file), py::reinterpret_borrow<py::object>(t[1]));
}

}  // namespace

// The path goes in as the Python object it is, in the second place, where checked_result_from
// takes it back unchanged.
py::tuple state_of(const ConversionResult& r) {
  const ConvertedFile& f = r.file;
  return py::make_tuple(kStateFormat, r.path, py::bytes(f.output), outcome_state(f.outcome),
                        structure_state(f.structure), check_state(f.check), optional_bytes(f.fix),
                        optional_bytes(f.normalized), drawing_state(f));
}

// The casts in the readers throw cast_error on a wrong type. Catching it here, around them all,
// lets each reader cast freely while the caller still sees a ValueError.
ConversionResult result_from_state(const py::tuple& state) {
  try {
    return checked_result_from(state);
  } catch (const py::cast_error& wrong) {
    refuse(std::string("a value of the wrong type (") + wrong.what() + ")");
  }
}

}  // namespace lf::python
