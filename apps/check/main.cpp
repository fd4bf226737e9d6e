// latticefiller-check: says, for each CIF file, whether the structure the converter builds is the
// one a full CIF reading of the file gives, and if not, how they differ.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check_conversion.hpp"
#include "check/report.hpp"
#include "core/basics/escaped_text.hpp"
#include "core/basics/version.hpp"
#include "core/run/run_end.hpp"
#include "picture/report_page.hpp"
#include "picture/report_row.hpp"
#include "picture/run_picture.hpp"
#include "picture/svg_drawing.hpp"
#include "pipeline/file_job.hpp"
#include "pipeline/input_discovery.hpp"
#include "pipeline/input_file.hpp"
#include "pipeline/report_file.hpp"

namespace {

constexpr int kAllAgree = 0;
constexpr int kSomeDiffer = 1;
constexpr int kSomeUnreadable = 2;  // also for a wrong command line and a failure of the check

// Writes to a descriptor; the first failure is kept.
class StreamWriter {
 public:
  explicit StreamWriter(int fd) : fd_(fd) {}
  bool write(std::string_view text) {
    while (error_ == 0 && !text.empty()) {
      const ssize_t done = ::write(fd_, text.data(), text.size());
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) error_ = errno;
      if (done > 0) text.remove_prefix(static_cast<std::size_t>(done));
    }
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// Messages of the program itself, on standard error; written without allocating, so that they
// also go out when memory has run out.
void say(std::initializer_list<std::string_view> parts) {
  StreamWriter standard_error(STDERR_FILENO);
  standard_error.write("latticefiller-check: ");
  // The parts hold names from outside: escaped, so that none writes codes to the terminal.
  for (std::string_view part : parts)
    lf::put_escaped(part, [&](std::string_view piece) { standard_error.write(piece); });
  standard_error.write("\n");
}
struct Settings {
  std::vector<std::string> paths;
  std::string list_file;
  bool table = false;
  bool svg = false;         // the drawing of the one file instead of the lines
  std::string report_path;  // empty for none
};

// The drawings and the report page of a check, made file by file as the check goes.
class Pictures {
 public:
  explicit Pictures(const Settings& settings)
      : settings_(settings),
        page_({"latticefiller-check", std::string(lf::kProjectVersion),
               settings_for_report(settings)}) {}

  bool wanted() const { return settings_.svg || !settings_.report_path.empty(); }

  // After the check of `path`, whose conversion (if the file could be read) ended with `run`
  // and is left with its full reading on `job`.
  void add(const std::string& path, const std::optional<lf::RunOutcome>& run,
           const lf::batch::FileJob& job, const lf::check::FileCheck& check) {
    lf::picture::CellPicture picture;
    if (run) {
      picture = lf::picture::picture_of_run(path, job.record(), *run);
      lf::picture::add_full_reading(picture, lf::picture::nearest_of_run(job.record(), *run),
                                    job.check_workspace().full, check);
    }
    if (settings_.svg && lf::picture::has_drawing(picture)) svg_ = lf::picture::cell_svg(picture);
    if (settings_.report_path.empty()) return;
    page_.add(lf::picture::report_row(
        {path, run ? std::string(lf::ending_name(run->ending)) : std::string("failed"),
         run ? &*run : nullptr, &check, "", &picture}));
  }

  const std::string& svg() const { return svg_; }

  // False, with the reason said, when the report cannot be written.
  bool write_report() const {
    if (settings_.report_path.empty()) return true;
    std::string problem;
    if (lf::batch::write_report(settings_.report_path, page_, problem)) return true;
    say({problem});
    return false;
  }

 private:
  static std::vector<std::pair<std::string, std::string>> settings_for_report(
      const Settings& settings) {
    std::string paths;
    for (const std::string& path : settings.paths) paths += (paths.empty() ? "" : " ") + path;
    std::vector<std::pair<std::string, std::string>> shown = {{"files and folders", paths}};
    if (!settings.list_file.empty()) shown.emplace_back("paths listed in", settings.list_file);
    return shown;
  }

  const Settings& settings_;
  lf::picture::ReportPage page_;
  std::string svg_;
};

// The paths named on the command line and in the list; false (with the reason said) when the
// list cannot be read.
bool gather_paths(Settings& settings) {
  if (settings.list_file.empty()) return true;
  std::vector<std::string> listed;
  if (settings.list_file == "-") {
    listed = lf::batch::read_path_list(std::cin);
  } else {
    std::ifstream list(settings.list_file);
    if (!list) {
      say({"cannot read the list '", settings.list_file, "': ", std::strerror(errno)});
      return false;
    }
    listed = lf::batch::read_path_list(list);
  }
  settings.paths.insert(settings.paths.end(), listed.begin(), listed.end());
  return true;
}

// Each file once, however many names lead to it, in the order the batch converts them; standard
// input ("-") first, as it sorts.
std::vector<lf::batch::InputEntry> inputs_of(std::vector<std::string> paths) {
  const auto standard_input =
      std::remove(paths.begin(), paths.end(), std::string(lf::batch::kStandardInputName));
  const bool reads_standard_input = standard_input != paths.end();
  paths.erase(standard_input, paths.end());
  std::vector<lf::batch::InputEntry> inputs = lf::batch::discover_inputs(paths, false).inputs;
  if (reads_standard_input)
    inputs.insert(inputs.begin(),
                  lf::batch::InputEntry{std::string(lf::batch::kStandardInputName)});
  return inputs;
}

int status_after(int status, lf::check::Verdict verdict) {
  if (verdict == lf::check::Verdict::kUnreadable) return kSomeUnreadable;
  if (verdict == lf::check::Verdict::kDiffers && status == kAllAgree) return kSomeDiffer;
  return status;
}

// The check of one file or structure, as lines or as table rows.
void write_check(const Settings& settings, const std::string& name,
                 const lf::check::FileCheck& check, std::ostream& text) {
  if (settings.table)
    lf::check::write_table_rows(text, name, check);
  else
    lf::check::write_lines(text, name, check);
}

int check_all(const Settings& settings) {
  // Each file once, however many names lead to it, in the order the batch converts them.
  const std::vector<lf::batch::InputEntry> inputs = inputs_of(settings.paths);
  if (inputs.empty()) {
    say({"no files to check (the folders named hold no .cif files)"});
    return kSomeUnreadable;
  }
  if (settings.svg && inputs.size() != 1) {
    say({"--svg draws one file; ", std::to_string(inputs.size()), " were given"});
    return kSomeUnreadable;
  }
  StreamWriter standard_output(STDOUT_FILENO);
  lf::batch::FileJob job;
  lf::check::FileCheck check;
  Pictures pictures(settings);
  std::ostringstream text;
  int status = kAllAgree;
  if (settings.table && !settings.svg) lf::check::write_table_header(text);
  for (const lf::batch::InputEntry& input : inputs) {
    try {
      const std::optional<lf::RunOutcome> run =
          lf::batch::check_file(input.path, input.problem, job, check, pictures.wanted());
      if (pictures.wanted()) pictures.add(input.path, run, job, check);
      if (settings.svg) {
        text << pictures.svg();
      } else {
        write_check(settings, input.path, check, text);
        // A file of several structures: each is reported too, checked on its own text, and
        // has a row of its own on the report page.
        const auto report_structure = [&](const lf::batch::StructureCheck& each,
                                          const lf::RunOutcome& structure_run) {
          const std::string name = lf::check::structure_name(input.path, each.block);
          if (pictures.wanted()) pictures.add(name, structure_run, job, each.check);
          write_check(settings, name, each.check, text);
          status = status_after(status, each.check.verdict);
        };
        job.check_each_structure(input.path, report_structure, pictures.wanted());
      }
    } catch (const std::bad_alloc&) {
      // What was found so far is written; the file that ran out is not the file's fault.
      standard_output.write(text.view());
      say({"out of memory while checking '", input.path,
           "'; the results above are those of the files before it"});
      return kSomeUnreadable;
    }
    status = status_after(status, check.verdict);
    // Each file's result goes out as soon as it is known.
    if (!standard_output.write(text.view())) break;
    text.str("");
  }
  if (standard_output.error() != 0) {
    say({"cannot write standard output: ", std::strerror(standard_output.error())});
    return kSomeUnreadable;
  }
  if (settings.svg && pictures.svg().empty()) {
    say({"nothing to draw for '", inputs.front().path,
         "': neither the conversion nor the full reading gives atoms in a cell"});
    return kSomeUnreadable;
  }
  if (!pictures.write_report()) return kSomeUnreadable;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Compares the structure latticefiller builds from each CIF file with a full CIF reading of "
      "the file. FILE may be a folder: its .cif and .cif.gz files are checked, in sorted order; "
      "'-' is standard input; a .cif.gz file is read as the text it holds. Exit status: "
      "0 all agree, 1 some differ, 2 a file cannot be read (or neither reader can read it).",
      "latticefiller-check"};
  Settings settings;
  app.add_flag("--tsv", settings.table,
               "one tab-separated row per difference: file, category, number, converter's value, "
               "full reading's value, evidence");
  app.add_flag("--svg", settings.svg,
               "write the drawing of the one file's converted cell (SVG) to standard output "
               "instead of its lines, the full reading's atoms and the differences marked over "
               "it");
  CLI::Option* report =
      app.add_option(
             "--report", settings.report_path,
             "also write a report page (one self-contained HTML file) of every file checked "
             "to REPORT")
          ->option_text("REPORT");
  app.add_option("--from", settings.list_file,
                 "also check the paths listed in LIST, one a line ('-': standard input)")
      ->option_text("LIST");
  app.set_version_flag("--version",
                       "latticefiller-check, project version " + std::string(lf::kProjectVersion));
  app.add_option("files", settings.paths, "CIF files, or folders of them, to check")
      ->option_text("FILE ...");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ArgumentMismatch& error) {
    say({"--from needs LIST, a file of paths one a line ('-' for standard input)"});
    return kSomeUnreadable;
  } catch (const CLI::ParseError& error) {
    say({error.what(), " (see latticefiller-check --help)"});
    return kSomeUnreadable;
  }
  if (report->count() > 0 && settings.report_path.empty()) {
    say({"--report needs the name of the page to write; an empty name was given"});
    return kSomeUnreadable;
  }
  for (const std::string& path : settings.paths)
    if (path.empty()) {
      // As a script gives for an unset variable; it names no file and is never taken as '.'.
      say({"an empty file name was given; nothing is checked"});
      return kSomeUnreadable;
    }
  if (settings.paths.empty() && settings.list_file.empty()) {
    say({"no files to check: name CIF files or folders, or give --from LIST (see --help)"});
    return kSomeUnreadable;
  }
  const bool file_from_standard_input =
      std::find(settings.paths.begin(), settings.paths.end(),
                std::string(lf::batch::kStandardInputName)) != settings.paths.end();
  if (file_from_standard_input && settings.list_file == lf::batch::kStandardInputName) {
    say({"standard input cannot be both the list (--from -) and a file to check (-)"});
    return kSomeUnreadable;
  }
  if (!gather_paths(settings)) return kSomeUnreadable;
  try {
    return check_all(settings);
  } catch (const std::bad_alloc&) {
    say({"out of memory"});
    return kSomeUnreadable;
  }
}
