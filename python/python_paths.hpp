#pragma once
// File names between Python and the converter: what Python accepts as a path, as the bytes the
// system is given, and the OSError Python raises for a name that cannot be opened.
#include <pybind11/pybind11.h>

#include <string>

namespace lf::python {

// os.fspath(path): a str or bytes object (TypeError for anything else).
pybind11::object fspath(pybind11::handle path);

// The name as the system takes it: a str encoded as Python encodes file names, bytes as they
// are. A name with a NUL byte is refused (ValueError), as Python's own open() refuses it: the
// system would see only the part in front of it and open another file.
std::string system_name(pybind11::handle path);

// The OSError subclass Python gives the error number (FileNotFoundError for ENOENT,
// PermissionError for EACCES, IsADirectoryError for EISDIR, ...), for the file `path`.
pybind11::object os_error(int error, pybind11::handle path);

// Raises `error` (an exception object).
[[noreturn]] void raise(pybind11::handle error);

}  // namespace lf::python
