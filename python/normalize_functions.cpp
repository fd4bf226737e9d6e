/*
 * Offers Python two calls that put a structure in its plain form, one reading a path and one
 * taking the data itself. Each gets its bytes from Python while holding the GIL, normalizes them
 * with the GIL released, and hands the result to normalized_text, which raises a refusal, issues
 * the warnings or returns the text. The two Python types live in pointers shared by these calls,
 * so bind_normalize must have run before either can refuse or warn.
 */
#include "normalize_functions.hpp"

#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <variant>

#include "core/text_in/held_input.hpp"
#include "normalize/normalize.hpp"
#include "pipeline/input_file.hpp"
#include "pipeline/whole_input.hpp"
#include "python_paths.hpp"
#include "python_text.hpp"

namespace py = pybind11;
using namespace pybind11::literals;

namespace lf::python {
namespace {

// A file of several structures is refused with this advice, in the function's own words.
constexpr std::string_view kChooseByArgument = "pick one with block=NAME";

// The exception and warning types, made once when the module is loaded and kept with it.
PyObject* normalize_error = nullptr;
PyObject* normalize_warning = nullptr;

// Calls the exception type with the reason as its one argument, so that str(error) gives it, then
// sets the attributes on the instance. An empty block name stands for the file as a whole and
// becomes None.
[[noreturn]] void refuse(const normalize::Refused& refusal, py::handle path) {
  py::object error = py::reinterpret_borrow<py::object>(normalize_error)(refusal.reason);
  error.attr("reason") = refusal.reason;
  error.attr("block") =
      refusal.block_name.empty() ? py::object(py::none()) : py::object(py::str(refusal.block_name));
  error.attr("path") = path;
  raise(error);
}

// The common end of both calls, run with the GIL held. The refusal is dealt with first: refuse
// does not return, so the text is only taken from a result that is not one.
py::str normalized_text(normalize::BlockResult result, py::handle path) {
  if (const auto* refusal = std::get_if<normalize::Refused>(&result)) refuse(*refusal, path);
  const auto& normalized = std::get<normalize::Normalized>(result);
  // PyErr_WarnEx returns nonzero when a warning filter turns the warning into an exception. That
  // exception is then passed on, and neither the later warnings nor the text reach the caller.
  for (const std::string& warning : normalized.warnings)
    if (PyErr_WarnEx(normalize_warning, warning.c_str(), 1) != 0) throw py::error_already_set();
  return text_of(normalized.text);
}

py::str normalize_path(const py::object& path, const std::optional<std::string>& block) {
  // The name is worked out before the GIL is released, because fspath and the encoding run Python
  // code.
  const std::string name = system_name(path);
  HeldInput held;
  std::optional<batch::Failure> failure;
  std::optional<normalize::BlockResult> result;
  {
    py::gil_scoped_release unlocked;
    // Read as latticefiller-normalize reads a file: a compressed one as its text, a pipe or a
    // device refused.
    failure = batch::hold_whole_input(batch::open_input_file(name), name, held);
    // After a failed read the result stays empty. Both kinds of failure throw below, so it is not
    // dereferenced then.
    if (!failure) result = normalize::normalize_bytes(held.bytes, block, kChooseByArgument, name);
  }
  // A failure with a system error number becomes an OSError; one with the number 0 has only a
  // reason and becomes a NormalizeError whose block is None.
  if (failure && failure->error != 0) raise(os_error(failure->error, fspath(path)));
  if (failure) refuse(normalize::Refused{"", failure->reason}, fspath(path));
  return normalized_text(std::move(*result), fspath(path));
}

py::str normalize_memory(const py::object& data, const std::optional<std::string>& block) {
  // The bytes are copied while the GIL is held, so another Python thread changing a bytearray
  // cannot disturb the unlocked work.
  const std::string bytes = input_bytes(data);
  std::optional<normalize::BlockResult> result;
  {
    py::gil_scoped_release unlocked;
    result = normalize::normalize_bytes(bytes, block, kChooseByArgument);
  }
  return normalized_text(std::move(*result), py::none());
}

// Returns a new reference, which the pointers above keep without releasing it. The name must
// contain a dot, since Python takes the part before the last one as the type's module.
PyObject* new_type(const char* name, const char* doc, PyObject* base) {
  PyObject* type = PyErr_NewExceptionWithDoc(name, doc, base, nullptr);
  if (type == nullptr) throw py::error_already_set();
  return type;
}

}  // namespace

void bind_normalize(py::module_& module) {
  normalize_error = new_type(
      "latticefiller.NormalizeError",
      "A structure latticefiller-normalize refuses to write in the plain form. str(error) and "
      "error.reason are the reason the program gives; error.block is the data block it is "
      "about (None for the file as a whole); error.path the file (None for normalize_bytes).",
      PyExc_ValueError);
  normalize_warning = new_type(
      "latticefiller.NormalizeWarning",
      "What latticefiller-normalize warns about a structure it writes (such as a structure "
      "without symmetry operations written with the identity alone).",
      PyExc_UserWarning);
  // A handle owns nothing, and the module takes a reference of its own. The pointer therefore
  // stays valid even if Python code deletes the attribute.
  module.attr("NormalizeError") = py::handle(normalize_error);
  module.attr("NormalizeWarning") = py::handle(normalize_warning);

  module.def("normalize", &normalize_path, "path"_a, "block"_a = py::none(),
             "The structure of the file at `path` (str, bytes or os.PathLike) in the plain form "
             "latticefiller reads as its authors meant: exactly what `latticefiller-normalize "
             "[--block NAME] path` writes to standard output (str; bytes that are not UTF-8 as "
             "surrogates: .encode('utf-8', 'surrogateescape') gives the bytes back).\n\n"
             "`block` picks a data block by name (case is ignored); without it the file must "
             "hold one structure. A structure the program refuses, or a file with several "
             "structures and no `block`, raises NormalizeError with the program's reason; its "
             "warnings are issued as NormalizeWarning. A file that cannot be opened raises the "
             "matching OSError (FileNotFoundError, PermissionError, IsADirectoryError, ...).");
  module.def("normalize_bytes", &normalize_memory, "data"_a, "block"_a = py::none(),
             "The same as normalize for `data` (bytes-like, or str taken as UTF-8) as if it were "
             "the file.");
}

}  // namespace lf::python
