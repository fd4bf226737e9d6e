// The Python module latticefiller._latticefiller: conversions and checks of CIF files from
// Python, over the same libraries as the programs. Nothing here decides anything about a
// conversion: the values are those the run left on its record, the text is its output.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/check_conversion.hpp"
#include "conversion_result.hpp"
#include "converted_file.hpp"
#include "core/basics/version.hpp"
#include "core/run/record_memory.hpp"
#include "core/run/run_record.hpp"
#include "file_conversion.hpp"
#include "interruptible.hpp"
#include "kept_jobs.hpp"
#include "normalize_functions.hpp"
#include "ordered_conversions.hpp"
#include "parked_threads.hpp"
#include "pipeline/file_job.hpp"
#include "pipeline/processors.hpp"
#include "python_paths.hpp"
#include "python_text.hpp"
#include "shared_positions.hpp"
#include "thread_heap.hpp"

namespace py = pybind11;
using namespace pybind11::literals;

namespace lf::python {
namespace {

// Each thread that converts keeps one file job (its run record, its check workspace and the
// room for a file's bytes) from call to call.
batch::FileJob& thread_job() {
  thread_local std::unique_ptr<batch::FileJob> job;
  if (!job) job = std::make_unique<batch::FileJob>();
  return *job;
}

// The structures of the file at `path` as convert_structures gives them, only the one of
// `block` when one is given; OSError when the file cannot be opened.
std::vector<ConvertedFile> structures_of(const py::object& path, bool trace,
                                         const std::optional<std::string>& block) {
  const std::string name = system_name(path);
  std::vector<ConvertedFile> structures;
  without_gil_interruptibly(
      [&] { structures = convert_each_structure(name, trace, block, thread_job()); });
  if (structures.size() == 1 && structures.front().outcome.open_error != 0)
    raise(os_error(structures.front().outcome.open_error, fspath(path)));
  return structures;
}

// The ValueError of a block the file at `path` holds no structure of.
[[noreturn]] void no_such_block(const py::object& path, const std::string& block) {
  throw py::value_error("block='" + block +
                        "': " + py::str(py::repr(fspath(path))).cast<std::string>() +
                        " holds no structure of that name");
}

// The structure of `block` of the file at `path`; a ValueError when the file holds none of
// that name.
ConversionResult convert_block(const py::object& path, bool trace, const std::string& block) {
  std::vector<ConvertedFile> structures = structures_of(path, trace, block);
  if (structures.empty()) no_such_block(path, block);
  return ConversionResult(std::move(structures.front()), fspath(path));
}

ConversionResult convert(const py::object& path, bool trace, bool fix,
                         const std::optional<std::string>& block) {
  if (block) return convert_block(path, trace, *block);
  const std::string name = system_name(path);
  ConvertedFile converted;
  without_gil_interruptibly([&] {
    converted = convert_file_as_asked(name, FileSettings{trace, false, fix}, thread_job());
  });
  if (converted.outcome.open_error != 0)
    raise(os_error(converted.outcome.open_error, fspath(path)));
  return ConversionResult(std::move(converted), fspath(path));
}

py::list convert_structures(const py::object& path, bool trace,
                            const std::optional<std::string>& block) {
  py::list results;
  for (ConvertedFile& structure : structures_of(path, trace, block))
    results.append(ConversionResult(std::move(structure), fspath(path)));
  return results;
}

ConversionResult convert_bytes(const py::object& data, bool trace) {
  const std::string bytes = input_bytes(data);
  ConvertedFile converted;
  {
    py::gil_scoped_release unlocked;
    converted = convert_in_memory(bytes, trace, thread_job().record());
  }
  return ConversionResult(std::move(converted), py::none());
}

std::vector<check::Difference> check(const py::object& path,
                                     const std::optional<std::string>& block) {
  const std::string name = system_name(path);
  ConvertedFile converted;
  std::vector<batch::StructureCheck> structures;
  std::string own_block;  // the block the full reading of the file found
  without_gil_interruptibly([&] {
    batch::FileJob& job = thread_job();
    converted = convert_file_as_asked(name, FileSettings{false, true, false}, job);
    if (!block || converted.outcome.open_error != 0) return;
    own_block = job.check_workspace().full.block_name;
    structures = job.check_each_structure(name);
  });
  if (converted.outcome.open_error != 0)
    raise(os_error(converted.outcome.open_error, fspath(path)));
  if (!block) return std::move(converted.check->differences);
  // A file of one structure: its own check, under the name of the block the full reading found.
  if (structures.empty() && own_block == *block) return std::move(converted.check->differences);
  for (batch::StructureCheck& each : structures)
    if (each.block == *block) return std::move(each.check.differences);
  no_such_block(path, *block);
}

// What convert_many returns: the results in input order, each made when it is asked for.
class ManyResults {
 public:
  ManyResults(std::vector<py::object> paths, std::vector<std::string> names, ManySettings settings)
      : paths_(std::move(paths)),
        conversions_(std::make_unique<OrderedConversions>(std::move(names), settings)) {}

  ConversionResult next() {
    // The conversions run without the GIL, so a second Python thread could ask while the first
    // waits; the results have one consumer, as a generator has.
    if (busy_) throw py::value_error("convert_many results are already being read by a thread");
    busy_ = true;
    std::optional<ConvertedFile> converted;
    try {
      without_gil_interruptibly([&] { converted = conversions_->next(); });
    } catch (...) {
      busy_ = false;
      throw;
    }
    busy_ = false;
    if (!converted) throw py::stop_iteration();
    return ConversionResult(std::move(*converted), paths_[handed_out_++]);
  }

 private:
  std::vector<py::object> paths_;
  std::unique_ptr<OrderedConversions> conversions_;
  std::size_t handed_out_ = 0;
  bool busy_ = false;  // changed only with the GIL held
};

unsigned job_count(const py::object& jobs) {
  if (jobs.is_none()) return batch::usable_processors();
  if (!PyLong_Check(jobs.ptr()) || PyBool_Check(jobs.ptr()))
    throw py::type_error("convert_many(jobs=...) takes an int or None, not " +
                         std::string(Py_TYPE(jobs.ptr())->tp_name));
  int overflow = 0;
  const long long count = PyLong_AsLongLongAndOverflow(jobs.ptr(), &overflow);
  if (overflow == 0 && count == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow < 0 || (overflow == 0 && count < 1))
    throw py::value_error("convert_many(jobs=...) must be at least 1");
  if (overflow > 0 || count > batch::kMostThreads)
    throw py::value_error("convert_many(jobs=...) must be at most " +
                          std::to_string(batch::kMostThreads));
  return static_cast<unsigned>(count);
}

// One path where an iterable of paths is wanted would otherwise be taken apart into its
// characters, each a path of its own.
void require_several_paths(const py::object& paths) {
  const bool one_path = PyUnicode_Check(paths.ptr()) || PyBytes_Check(paths.ptr()) ||
                        py::hasattr(paths, "__fspath__");
  if (one_path)
    throw py::type_error(
        "convert_many(paths=...) takes an iterable of paths, not one path: give [path], or "
        "call convert(path)");
  if (!py::isinstance<py::iterable>(paths))
    throw py::type_error("convert_many(paths=...) takes an iterable of paths, not " +
                         std::string(Py_TYPE(paths.ptr())->tp_name));
}

ManyResults convert_many(const py::object& paths, const py::object& jobs, bool check, bool fix,
                         bool trace) {
  require_several_paths(paths);
  ManySettings settings{FileSettings{trace, check, fix}, job_count(jobs)};
  std::vector<py::object> given;
  std::vector<std::string> names;
  for (py::handle path : py::iter(paths)) {
    names.push_back(system_name(path));
    given.push_back(fspath(path));
  }
  return ManyResults(std::move(given), std::move(names), settings);
}

// The first convert_many call should cost what a later one does: its threads and their jobs,
// and the reader's job and room for results on the importing thread, are set up here, and the
// pool makes one pass over them, a few milliseconds of the import (the package calls it unless
// told not to). Without the memory for them, the calls set them up as they go.
void set_up_threads_ahead() {
  py::gil_scoped_release unlocked;
  try {
    keep_a_ready_job();
  } catch (const std::bad_alloc&) {
  }
  static const HeapRoomKeeper reader_room = touch_heap_room(kRoomForResults);
  park_threads(batch::usable_processors() - 1);
  pass_over_parked_threads(batch::usable_processors());
}

constexpr const char* kModuleDoc =
    "Conversions of CIF files into latticefiller's keyword-block format, with the structure as "
    "numpy arrays, and checks against a full CIF reading (gemmi).";

}  // namespace
}  // namespace lf::python

PYBIND11_MODULE(_latticefiller, module) {
  using namespace lf::python;
  module.doc() = kModuleDoc;
  // The interpreter lives long and keeps each thread's job from call to call, so the first
  // call's faults of ordinary pages cost less than clearing and gathering huge ones.
  lf::map_records_in_ordinary_pages();
  module.def("_set_up_threads_ahead", &set_up_threads_ahead,
             "Starts convert_many's threads and sets up their memory now; the package's import "
             "calls it.");
  module.attr("BOHR_IN_ANGSTROM") = lf::kBohr;
  module.attr("__version__") = std::string(lf::kProjectVersion);
  bind_conversion_result(module);
  bind_shared_positions(module);

  py::class_<ManyResults>(module, "ManyResults",
                          "The results of convert_many, in the order of the paths given.")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &ManyResults::next);

  module.def("convert", &convert, "path"_a, "trace"_a = false, "fix"_a = false,
             "block"_a = py::none(),
             "Converts the file at `path` (str, bytes or os.PathLike) as `latticefiller path` "
             "(with trace: `latticefiller path -c`) does, and returns a ConversionResult.\n\n"
             "With fix=True a file whose conversion differs from a full CIF reading, or ends "
             "before its end line, is converted instead from its normalized text (see "
             "normalize), when that text converts right; the result's fix says which, and its "
             "normalized holds the text converted.\n\n"
             "With block=NAME, the structure of that name as convert_structures(path, "
             "block=NAME) gives it (the fix is implied: a structure that is not the file's first "
             "is converted from its normalized text); a ValueError when the file holds no "
             "structure of that name.\n\n"
             "A file that cannot be opened raises the matching OSError (FileNotFoundError, "
             "PermissionError, IsADirectoryError, ...). A run that stops or fails on the file's "
             "content is a result: see its ending, exit_status and stderr.");
  module.def("convert_structures", &convert_structures, "path"_a, "trace"_a = false,
             "block"_a = py::none(),
             "Every structure of the file at `path`, as latticefiller-batch --fix converts them: "
             "for a file of several structures (the converter itself reads only the first), a "
             "ConversionResult for each, in file order, converted from its own normalized text "
             "(its fix is \"fixed (blocks)\" and what remains, its normalized the text, whose "
             "data_ line names the block; a structure that cannot be normalized is a failed "
             "result whose fix says why); for a file of one structure, [convert(path, fix=True)]. "
             "With block, only the structure of that name (an empty list when there is none, in a "
             "file of one structure too). A "
             "file that cannot be opened raises the matching OSError.");
  module.def("convert_bytes", &convert_bytes, "data"_a, "trace"_a = false,
             "Converts `data` (bytes-like, or str taken as UTF-8) as if it were the input file, "
             "and returns a ConversionResult (its path is None).");
  module.def("check", &check, "path"_a, "block"_a = py::none(),
             "Converts the file at `path` and compares the conversion with a full CIF reading "
             "of the file, as latticefiller-check does. Returns a list of Difference, empty "
             "when they agree. With block=NAME, the differences latticefiller-check reports "
             "for that structure (FILE#NAME: the structure's own text checked, for a file of "
             "several; the file's own, for a file of one structure of that name); a ValueError "
             "when the file holds no structure of that name. A file that cannot be opened raises "
             "the matching OSError.");
  module.def("convert_many", &convert_many, "paths"_a, "jobs"_a = py::none(), "check"_a = false,
             "fix"_a = false, "trace"_a = false,
             "Converts the files of `paths` on `jobs` threads (None: the CPUs this process may "
             "run on), with the GIL released, and yields a ConversionResult for each, in the "
             "order of `paths`. The thread reading the results is one of the `jobs`: while the "
             "next result is not ready it converts a file itself. The other threads are started "
             "when the module is imported (unless LATTICEFILLER_THREADS_AHEAD=0 is in the "
             "environment or the process is a worker of multiprocessing: then by the first "
             "call) and kept from call to call, each with one run record for all its files.\n\n"
             "A file that cannot be opened gives a failed result, as in latticefiller-batch, "
             "whose open_error is the OSError convert() would raise. With check=True each "
             "result's check holds its differences from a full CIF reading. With fix=True each "
             "file is fixed as convert(path, fix=True) fixes it, as latticefiller-batch --fix "
             "does, and its check is there too.");
  bind_normalize(module);
}
