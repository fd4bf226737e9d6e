/*
 * Turns Python paths into the bytes of a file name, and system error numbers into Python
 * exceptions. Failures of the Python C API leave as error_already_set, which carries the Python
 * error onward.
 */
#include "python_paths.hpp"

#include <cstring>
#include <string_view>

namespace py = pybind11;

namespace lf::python {

py::object fspath(py::handle path) {
  PyObject* name = PyOS_FSPath(path.ptr());
  if (name == nullptr) throw py::error_already_set();
  // PyOS_FSPath returns a new reference, so it is stolen here; borrowing it would leak one.
  return py::reinterpret_steal<py::object>(name);
}

std::string system_name(py::handle path) {
  py::object name = fspath(path);
  if (PyUnicode_Check(name.ptr())) {
    PyObject* encoded = PyUnicode_EncodeFSDefault(name.ptr());
    if (encoded == nullptr) throw py::error_already_set();
    name = py::reinterpret_steal<py::object>(encoded);
  }
  char* data = nullptr;
  Py_ssize_t size = 0;
  // Asking for the size as well makes Python accept embedded NULs, which leaves the refusal below
  // to decide on them.
  if (PyBytes_AsStringAndSize(name.ptr(), &data, &size) != 0) throw py::error_already_set();
  std::string bytes(data, static_cast<std::size_t>(size));
  if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
  return bytes;
}

py::object os_error(int error, py::handle path) {
  // OSError(errno, text, filename) makes the subclass that belongs to the number.
  return py::module_::import("builtins")
      .attr("OSError")(error, std::string_view(std::strerror(error)), path);
}

// Setting the error under its own type keeps the finished instance, with the attributes already
// put on it.
void raise(py::handle error) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

}  // namespace lf::python
