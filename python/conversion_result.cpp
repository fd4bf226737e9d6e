/*
 * Exposes conversion results to Python through pybind11, turning the C++ record of one conversion
 * into numpy arrays, lists, dicts and drawings. The array properties go through kept: the first
 * access copies the data out of the structure into a read-only array and stores it in a slot of
 * the result, and later accesses return that same object. The output text, the operations and the
 * check list are held the same way, while counts, warnings, symbols and the remaining texts are
 * worked out anew at each access. Drawings take another path, from the file's record through
 * picture_of_result to cell_svg. Pickling and _from_state both rebuild a result through
 * result_from_state.
 */
#include "conversion_result.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/sites/row_reader.hpp"
#include "picture/run_picture.hpp"
#include "picture/svg_drawing.hpp"
#include "python_paths.hpp"
#include "python_text.hpp"
#include "result_drawing.hpp"
#include "result_state.hpp"

namespace py = pybind11;

namespace lf::python {
namespace {

// A numpy array of `shape` holding a copy of `values`, which the caller can read but not change.
template <typename T>
py::object frozen_array(const std::vector<T>& values, std::vector<py::ssize_t> shape) {
  // The copy below writes values.size() elements without comparing that with the shape, so the
  // product of the shape must equal the number of values. The array is in row-major order: with
  // shape {m, 3}, element [k][c] comes from values[3 * k + c].
  py::array_t<T> array(shape);
  std::copy(values.begin(), values.end(), array.mutable_data());
  // The flag is cleared only after the copy, because mutable_data refuses an array that is not
  // writeable. Results hand out one shared array per property, so a write by one caller would
  // otherwise show up for all later readers.
  array.attr("setflags")(py::arg("write") = false);
  return array;
}

// A read-only numpy array of str, one element per text.
template <typename Texts, typename Text>
py::object frozen_text_array(const Texts& texts, Text text) {
  // The texts are gathered in a list first because a numpy string array has one fixed width for
  // all its elements, which numpy finds from the longest text: "C" and "Na" give elements two
  // characters wide.
  py::list items;
  for (const auto& item : texts) items.append(text(item));
  // The dtype is named so that an empty list still gives an array of strings; without it numpy
  // would make an empty float64 array.
  py::object array = py::module_::import("numpy").attr("array")(items, py::arg("dtype") = "str");
  array.attr("setflags")(py::arg("write") = false);
  return array;
}

// Returns the object in `slot`, calling `make` only while the slot is a null handle. Python's None
// is a real object and not a null handle, so a None result is kept too and not made again. If
// `make` throws, the slot stays empty and the next access tries again.
template <typename Make>
py::object kept(py::object& slot, Make make) {
  if (!slot) slot = make();
  return slot;
}

// The length of the per-atom numeric arrays. It is taken from the symbols alone, so the structure
// must hold three fractional and three Cartesian values for each symbol, and one nearest distance,
// site number and occupancy.
py::ssize_t atom_count(const Structure& s) {
  return static_cast<py::ssize_t>(s.symbols.size());
}

// Translations are stored flat, three to an operation, so 24 values mean 8 operations; the same
// structure must then hold 72 rotation coefficients and 24 twelfths.
py::ssize_t operation_count(const Structure& s) {
  return static_cast<py::ssize_t>(s.translations.size() / 3);
}

// The Python side of the stored operations: three numpy arrays with one entry per operation at the
// same index. They are copies, so an Operations object stays usable after the result it came from
// is gone.
struct Operations {
  py::object rotations;
  py::object translation_twelfths;
  py::object translations;
};

// Rotation coefficients lie flat, nine to an operation, so rotations[k][r][c] is value 9 * k + 3 *
// r + c: the x coefficient (c = 0) of new z (r = 2) in operation 1 is value 15.
Operations operations_of(const Structure& s) {
  const py::ssize_t m = operation_count(s);
  return {frozen_array(s.rotations, {m, 3, 3}), frozen_array(s.translation_twelfths, {m, 3}),
          frozen_array(s.translations, {m, 3})};
}

// Shortens the view from the end and copies nothing, so the result must not outlive the symbol's
// text. "C " gives "C", "Na" is unchanged, and a symbol of blanks alone gives an empty view.
std::string_view without_padding(const Symbol& symbol) {
  std::string_view text = symbol.view();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The list is created at its full length with unset slots, so the loop has to fill each of them
// before the list is handed out. A new list is made at each access, and a caller may change it
// without touching the result.
py::list symbols_of(const Structure& s) {
  py::list symbols(s.symbols.size());
  for (std::size_t n = 0; n < s.symbols.size(); ++n)
    symbols[n] = text_of(without_padding(s.symbols[n]));
  return symbols;
}

// All six keys are there even when a count is zero, so callers can look them up without a test.
// The dict is new at each access.
py::dict warnings_of(const RunWarnings& w) {
  py::dict counts;
  counts["partial_occupancy"] = w.partial_occupancy;
  counts["not_an_operation"] = w.not_an_operation;
  counts["unidentified_character"] = w.unidentified_character;
  counts["kdum_error"] = w.kdum_error;
  counts["translation_in_fifths"] = w.translation_in_fifths;
  counts["unreadable_row"] = w.unreadable_row;
  return counts;
}

// For a str path this reads like <ConversionResult 'a.cif' complete, 8 atoms>, and with None in
// place of the quoted path for bytes converted from memory. The atom count is the outcome's, which
// can be above the number of array rows when a run stopped after making atoms.
std::string result_repr(const ConversionResult& r) {
  std::string text = "<ConversionResult ";
  text += py::repr(r.path).cast<std::string>();
  text += ' ';
  text += ending_name(r.file.outcome.ending);
  text += ", " + std::to_string(r.file.outcome.atoms) + " atoms>";
  return text;
}

// The number is printed even when it is 0, the value for a difference tied to no single item, as
// in <Difference cell 0: ...>.
std::string difference_repr(const check::Difference& d) {
  return "<Difference " + std::string(check::category_name(d.category)) + " " +
         std::to_string(d.number) + ": " + d.evidence + ">";
}

// No constructor is bound, so Python code gets these objects from a result and cannot build them
// itself. The length is the first dimension of the translations, which is the operation count.
void bind_operations(py::module_& module) {
  py::class_<Operations>(module, "Operations",
                         "The symmetry operations a conversion stored, in the order of the file. "
                         "Operation k maps fractional coordinates x to rotations[k] @ x + "
                         "translations[k].")
      .def_readonly("rotations", &Operations::rotations,
                    "(M, 3, 3) int32: rotations[k][r][c] is the coefficient of the old "
                    "coordinate c (x, y, z) in the new coordinate r")
      .def_readonly("translation_twelfths", &Operations::translation_twelfths,
                    "(M, 3) int32: the translation of each new coordinate in twelfths, as the "
                    "\"ck_Op\" lines write it")
      .def_readonly("translations", &Operations::translations,
                    "(M, 3) float64: the translations the conversion applies "
                    "(translation_twelfths / 12.0)")
      .def("__len__", [](const Operations& o) { return py::len(o.translations); });
}

// The category is passed to Python as its text, so the C++ category type needs no binding of its
// own. The field `evidence` appears in Python under the name `message`.
void bind_difference(py::module_& module) {
  py::class_<check::Difference>(module, "Difference",
                                "One way a conversion differs from a full CIF reading of the file.")
      .def_property_readonly(
          "category",
          [](const check::Difference& d) { return std::string(check::category_name(d.category)); },
          "the kind of difference (such as \"cell\", \"operations\", \"sites\", \"atoms\", "
          "\"unreadable\"), as latticefiller-check names it")
      .def_readonly("number", &check::Difference::number,
                    "the site, operation or atom the difference is about; 0 for none")
      .def_readonly("converter", &check::Difference::converter, "the converter's value")
      .def_readonly("full", &check::Difference::full, "the full reading's value")
      .def_readonly("message", &check::Difference::evidence, "what differs, in words")
      .def("__repr__", &difference_repr);
}

}  // namespace

namespace {

// The drawing's name: the file's path, or "data" for bytes converted from memory.
std::string drawing_title(const ConversionResult& r) {
  // None is tested first, since str() would turn it into the title "None". For other values str()
  // accepts both plain strings and path objects.
  if (r.path.is_none()) return "data";
  return py::str(r.path).cast<std::string>();
}

// Names must match exactly: "A" or an empty string raises ValueError, with the rejected name
// quoted through repr so that blanks in it can be seen.
picture::View view_named(const std::string& name) {
  if (name == "perspective") return picture::View::kPerspective;
  if (name == "a") return picture::View::kAlongA;
  if (name == "b") return picture::View::kAlongB;
  if (name == "c") return picture::View::kAlongC;
  throw py::value_error("view must be \"perspective\", \"a\", \"b\" or \"c\", not " +
                        py::repr(py::str(name)).cast<std::string>());
}

std::string result_svg(const ConversionResult& r, const std::string& view) {
  // The view name is resolved before the picture is built, so a wrong name is reported as such
  // even for a result that has nothing to draw.
  const picture::View chosen = view_named(view);
  const picture::CellPicture picture = picture_of_result(r.file, drawing_title(r));
  if (!picture::has_drawing(picture))
    throw py::value_error("nothing to draw: the conversion built no cell atoms (ending " +
                          std::string(ending_name(r.file.outcome.ending)) + ")");
  return picture::cell_svg(picture, chosen);
}

// Returns None where svg raises, because Jupyter calls this by itself whenever a result is
// displayed and falls back to the plain repr on None. No view is passed on, so cell_svg uses its
// default.
py::object result_html(const ConversionResult& r) {
  const picture::CellPicture picture = picture_of_result(r.file, drawing_title(r));
  if (!picture::has_drawing(picture)) return py::none();
  return py::str("<div class=\"latticefiller-cell\">" + picture::cell_svg(picture) + "</div>");
}

}  // namespace

// Operations and Difference must be registered before the properties `operations` and `check` are
// read, since pybind11 cannot cast a C++ type it does not know.
void bind_conversion_result(py::module_& module) {
  bind_operations(module);
  bind_difference(module);
  using R = ConversionResult;
  // Properties that fill a slot take the result as R&, because kept writes to it; those that
  // compute their value at each access take const R&. A new property that goes through kept needs
  // the non-const form and a slot of its own.
  py::class_<R>(module, "ConversionResult",
                "One conversion: the command line's output and ending, and the structure built.\n\n"
                "Arrays are read-only numpy arrays, made on first use and kept. The cell atoms "
                "(symbols, elements, fractional, cartesian, nearest, site_of_atom, labels, "
                "occupancies) are there when the run completed; after any other ending they "
                "have no rows. Results can be pickled.")
      .def_readonly("path", &R::path, "the file converted (None for convert_bytes)")
      .def_property_readonly(
          "output", [](R& r) { return kept(r.output, [&] { return text_of(r.file.output); }); },
          "exactly what the command-line program writes to standard output (str; bytes that are "
          "not UTF-8 as surrogates: .encode('utf-8', 'surrogateescape') gives the bytes back)")
      .def_property_readonly(
          "ending", [](const R& r) { return std::string(ending_name(r.file.outcome.ending)); },
          "\"complete\", \"stopped\", \"no-structure\" or \"failed\"")
      .def_property_readonly(
          "exit_status", [](const R& r) { return r.file.outcome.exit_status; },
          "the command-line program's exit status: 0, or 2 for a failed run")
      .def_property_readonly(
          "stderr", [](const R& r) { return text_of(r.file.outcome.standard_error); },
          "exactly what the command-line program writes to standard error")
      .def_property_readonly(
          "warnings", [](const R& r) { return warnings_of(r.file.outcome.warnings); },
          "how often the run wrote each warning, by the names of the batch summary's columns")
      .def_property_readonly(
          "operation_count", [](const R& r) { return r.file.outcome.operations; },
          "symmetry operations stored (as the batch summary counts them)")
      .def_property_readonly(
          "site_count", [](const R& r) { return r.file.outcome.sites; }, "atom sites read")
      .def_property_readonly(
          "atom_count", [](const R& r) { return r.file.outcome.atoms; },
          "cell atoms made (a run stopped by \"too many atoms\" made them but wrote none)")
      .def_property_readonly(
          "cell_vectors",
          [](R& r) {
            // frozen_array takes a std::vector, hence the temporary one built from the stored
            // values. It must hold nine values to fill the three rows, with vector k at positions
            // 3 * k to 3 * k + 2.
            return kept(r.cell_vectors, [&] {
              const auto& v = r.file.structure.cell_vectors;
              return frozen_array(std::vector<double>(v.begin(), v.end()), {3, 3});
            });
          },
          "(3, 3) float64, bohr: row k is cell vector k, as the \"$cell vectors\" lines write "
          "them (zeros when no cell was read)")
      .def_property_readonly(
          "symbols", [](const R& r) { return symbols_of(r.file.structure); },
          "list of str: each cell atom's symbol as its \"$coordinates\" line writes it, without "
          "the blank that pads a one-letter symbol")
      .def_property_readonly(
          "fractional",
          [](R& r) {
            // Atom n fills row n from values 3 * n to 3 * n + 2, so the y of atom 2 is value 7.
            // The same index n means the same atom in the other per-atom arrays.
            return kept(r.fractional, [&] {
              return frozen_array(r.file.structure.fractional, {atom_count(r.file.structure), 3});
            });
          },
          "(N, 3) float64: fractional coordinates of the cell atoms")
      .def_property_readonly(
          "cartesian",
          [](R& r) {
            // These are the Cartesian values the conversion stored, not a product of the
            // fractional ones and the cell vectors worked out here.
            return kept(r.cartesian, [&] {
              return frozen_array(r.file.structure.cartesian, {atom_count(r.file.structure), 3});
            });
          },
          "(N, 3) float64, bohr: Cartesian coordinates of the cell atoms")
      .def_property_readonly(
          "nearest",
          [](R& r) {
            return kept(r.nearest, [&] {
              return frozen_array(r.file.structure.nearest, {atom_count(r.file.structure)});
            });
          },
          "(N,) float64, bohr: distance to the nearest other atom that is not hydrogen "
          "(99.0 when none is nearer)")
      .def_property_readonly(
          "site_of_atom",
          [](R& r) {
            // Site numbers start at 1 while numpy indexes start at 0, so subtract 1 before using
            // them as an index into a list of sites.
            return kept(r.site_of_atom, [&] {
              return frozen_array(r.file.structure.site_of_atom, {atom_count(r.file.structure)});
            });
          },
          "(N,) int32: the site (numbered from 1, as the \"ck_f\" lines) each atom was made from")
      .def_property_readonly(
          "labels",
          [](R& r) {
            // Labels are stored per atom and not per site, so atoms made from the same site repeat
            // its label. The length comes from the labels themselves, not from atom_count.
            return kept(r.labels, [&] {
              return frozen_text_array(r.file.structure.labels,
                                       [](const std::string& label) { return text_of(label); });
            });
          },
          "(N,) str: the label of each atom's site, the first item of its row in the file")
      .def_property_readonly(
          "occupancies",
          [](R& r) {
            return kept(r.occupancies, [&] {
              return frozen_array(r.file.structure.occupancies, {atom_count(r.file.structure)});
            });
          },
          "(N,) float64: the occupancy of each atom's site as the conversion counts it: the "
          "number its row gives as the second item after z (the \"ck_f\" line shows it "
          "between >> and <<), 1.0 where that item is blank or no number")
      .def_property_readonly(
          "elements",
          [](R& r) {
            // Uses the same trimming as symbols_of, so both properties give equal texts; this one
            // is a read-only array made once, which suits comparisons and masks over the other
            // per-atom arrays.
            return kept(r.elements, [&] {
              return frozen_text_array(r.file.structure.symbols, [](const Symbol& symbol) {
                return text_of(without_padding(symbol));
              });
            });
          },
          "(N,) str: the element symbol of each atom, as symbols lists them")
      .def_property_readonly(
          "operations",
          [](R& r) {
            // The three arrays are built together at the first access and then live in one kept
            // Operations object, so repeated accesses give the same arrays.
            return kept(r.operations, [&] { return py::cast(operations_of(r.file.structure)); });
          },
          "the symmetry operations stored (Operations)")
      .def_property_readonly(
          "check",
          [](R& r) {
            // An empty list and None mean different things here: the list says the check ran and
            // found nothing, None that it did not run. Test with "is None", as both count as false
            // in Python.
            return kept(r.check, [&] {
              return r.file.check ? py::cast(r.file.check->differences) : py::none();
            });
          },
          "with check=True or fix=True: list of Difference between the conversion of the file as "
          "it is and a full reading of it (empty when they agree); None otherwise")
      .def_property_readonly(
          "fix",
          [](const R& r) { return r.file.fix ? py::object(py::str(*r.file.fix)) : py::none(); },
          "with fix=True: \"as-is\" (the file converts right as it is), \"fixed (CATEGORIES)\" "
          "(it was converted from its normalized text instead; CATEGORIES say what was wrong) "
          "or \"not fixable: REASON\" (its own conversion is kept); \"as-is\" and \"fixed\" are "
          "followed by \"; remains: CATEGORY: EVIDENCE\" for what the check still finds (blocks, "
          "close-atoms), as latticefiller-batch --fix says it; None otherwise")
      .def_property_readonly(
          "normalized",
          [](const R& r) {
            // Goes through text_of like the output, so bytes that are not UTF-8 are handled the
            // same way in both texts.
            return r.file.normalized ? py::object(text_of(*r.file.normalized)) : py::none();
          },
          "for a fixed file: the normalized text that was converted instead of the file (its "
          "output, ending and arrays are that text's); None otherwise")
      .def_property_readonly(
          "open_error",
          [](const R& r) {
            // Zero stands for no error. Otherwise the exception object is returned as a value and
            // not raised, so one file that cannot be opened does not end a batch, and the caller
            // may raise it later.
            const int error = r.file.outcome.open_error;
            return error == 0 ? py::none() : os_error(error, r.path);
          },
          "from convert_many: the OSError convert() raises for a file that cannot be opened; "
          "None otherwise")
      .def("svg", &result_svg, py::arg("view") = "perspective",
           "A drawing of the converted cell as an SVG document (str), as latticefiller-check "
           "--svg draws it: the cell's edges and axes, each atom a shaded sphere in its "
           "element's colour, sized by its covalent radius, named on hover. With check=True or "
           "fix=True, where the full reading's atoms stand otherwise they are drawn over it, "
           "with each difference marked (dashed ring: missing; cross: in excess; square: "
           "another element). view: \"perspective\", or \"a\", \"b\" or \"c\" to look along "
           "that cell vector. Raises ValueError when there is nothing to draw (no cell atoms).")
      .def("_repr_html_", &result_html,
           "The drawing, for Jupyter; None when there is nothing to draw")
      .def("__repr__", &result_repr)
      .def(py::pickle(&state_of, &result_from_state))
      .def_static("_from_state", &result_from_state,
                  "The result a state tuple describes (the state pickle stores); for read_output");
  module.def(
      "_counted_occupancies",
      [](const std::vector<std::string>& texts) {
        // As the conversion reads its rows: each occupancy item in order, a null one keeping
        // what the rows before gave.
        std::vector<double> occupancies;
        // Declared outside the loop so that a value given by one row reaches the rows after it. It
        // starts at 0.0 in each call, so the items of one file must come in a single call and in
        // row order; splitting them would lose the carried value at the split.
        double carried = 0.0;
        for (const std::string& text : texts)
          occupancies.push_back(counted_occupancy(RowItemText(text), carried));
        return occupancies;
      },
      "The occupancies the conversion counts with for the occupancy items of its site rows, in "
      "order (the texts between >> and << of the \"ck_f\" lines)");
}

}  // namespace lf::python
