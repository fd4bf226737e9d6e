/*
 * Copies bytes out of Python objects and decodes bytes into str, turning a failed Python call into
 * a C++ exception.
 */
#include "python_text.hpp"

namespace py = pybind11;

namespace lf::python {

std::string input_bytes(const py::object& data) {
  if (PyUnicode_Check(data.ptr())) return data.cast<std::string>();
  Py_buffer view;
  if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_CONTIG_RO) != 0) throw py::error_already_set();
  // The buffer is only borrowed, so its bytes are copied before the release ends the right to read
  // them.
  std::string bytes(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
  PyBuffer_Release(&view);
  return bytes;
}

py::str text_of(std::string_view bytes) {
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

}  // namespace lf::python
