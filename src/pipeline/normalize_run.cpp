/*
 * Reads each named file whole, normalizes its structures, and sends the text either to standard
 * output or to one new file per structure in an open folder. Messages and two counters carry the
 * outcome: a refusal is reported and counted and the run goes on, while running out of memory ends
 * it. The exit status is worked out from the counters after the last file, once standard output
 * has been flushed and checked.
 */
#include "pipeline/normalize_run.hpp"

#include <cerrno>
#include <cstring>
#include <new>

#include "core/basics/escaped_text.hpp"
#include "core/text_in/held_input.hpp"
#include "files/folder.hpp"
#include "files/gzip_text.hpp"
#include "files/temporary_name.hpp"
#include "normalize/normalize.hpp"
#include "normalize/output_file.hpp"
#include "pipeline/whole_input.hpp"

namespace lf::normalize {
namespace {

constexpr const char* kProgram = "latticefiller-normalize: ";

class Run {
 public:
  Run(const RunSettings& settings, std::ostream& out, std::ostream& err)
      : settings_(settings), out_(out), err_(err) {}

  int run() {
    // Tested before a file is read, so a wrong command line leaves nothing half done.
    if (settings_.files.size() > 1 && !settings_.out_folder) {
      say("", "several files need --out DIR");
      return kNoneWritten;
    }
    if (settings_.out_folder) {
      folder_ = files::open_folder(*settings_.out_folder);
      if (!folder_.is_open()) {
        say(*settings_.out_folder,
            std::string("cannot open the output folder: ") + std::strerror(errno));
        return kNoneWritten;
      }
      files::remove_leftover_temporaries(folder_.fd());
    }
    for (const std::string& file : settings_.files) {
      try {
        normalize_one(file);
      } catch (const std::bad_alloc&) {
        // No fault of the file: it is not refused, and what was written before it stays.
        say(file, "out of memory; the files before it are written, it and those after it are not");
        return kNoneWritten;
      }
    }
    out_.flush();
    // A stream keeps its failed state, so this one test after the flush also finds a write that
    // failed at an earlier structure.
    if (!out_) {
      err_ << kProgram << "standard output cannot be written\n";
      return kNoneWritten;
    }
    // Three structures written and one refused give kSomeRefused; none written and two refused
    // give kNoneWritten. An empty list of files refuses nothing and gives kAllWritten.
    if (refused_ == 0) return kAllWritten;
    return written_ == 0 ? kNoneWritten : kSomeRefused;
  }

 private:
  // `where` names a file and a block, `what` may quote them: both escaped, so that no name
  // writes codes to the terminal or a line of its own.
  void say(const std::string& where, const std::string& what) {
    // Flushed first so that, where both streams reach one terminal, a message follows the
    // structure it is about.
    out_.flush();
    err_ << kProgram << escaped(where) << (where.empty() ? "" : ": ") << escaped(what) << '\n';
  }

  static std::string where(const std::string& file, const std::string& block) {
    return block.empty() ? file : file + " (block " + block + ")";
  }

  void refuse(const std::string& file, const Refused& refusal) {
    ++refused_;
    say(where(file, refusal.block_name), "refused: " + refusal.reason);
  }

  void warn(const std::string& file, const Normalized& normalized) {
    for (const std::string& warning : normalized.warnings)
      say(where(file, normalized.block_name), "warning: " + warning);
  }

  void normalize_one(const std::string& file) {
    HeldInput held;
    if (auto failure = batch::read_whole_input(file, held)) {
      refuse(file, Refused{"", failure->reason});
      return;
    }
    // A view into `held`, which must therefore stay alive until the results are written.
    const std::string_view bytes = held.bytes;
    if (!settings_.out_folder) {
      to_standard_output(file, normalize_bytes(bytes, settings_.block, kChooseOnCommandLine, file));
      return;
    }
    for (BlockResult& result : normalize_file(bytes, settings_.block, file))
      to_folder(file, result);
  }

  // The normalized structure of `result`, or null when it was refused (which is then said).
  const Normalized* normalized_or_refused(const std::string& file, const BlockResult& result) {
    // The pointer returned below leads into `result` and is good only as long as that is.
    if (const Refused* refusal = std::get_if<Refused>(&result)) {
      refuse(file, *refusal);
      return nullptr;
    }
    return &std::get<Normalized>(result);
  }

  void to_standard_output(const std::string& file, const BlockResult& result) {
    const Normalized* found = normalized_or_refused(file, result);
    if (found == nullptr) return;
    const Normalized& normalized = *found;
    out_ << normalized.text;
    ++written_;
    warn(file, normalized);
  }

  void to_folder(const std::string& file, const BlockResult& result) {
    const Normalized* found = normalized_or_refused(file, result);
    if (found == nullptr) return;
    const Normalized& normalized = *found;
    // Standard input's structures are named after it; a compressed file's after the file it holds.
    const std::string named = file == batch::kStandardInputName
                                  ? std::string("stdin")
                                  : std::string(files::without_gzip_suffix(file));
    const std::string name = output_name(named, normalized.block_name);
    // A structure that cannot be written counts as refused, and the file's other blocks still get
    // their turn.
    if (auto failure = write_new_file(folder_, name, normalized.text)) {
      refuse(file, Refused{normalized.block_name, *failure});
      return;
    }
    ++written_;
    warn(file, normalized);
  }

  // The settings and both streams are held by reference and must outlive the run.
  const RunSettings& settings_;
  std::ostream& out_;
  std::ostream& err_;
  files::Folder folder_;
  int written_ = 0;
  // Counts refused structures, and one for a file that could not be read at all.
  int refused_ = 0;
};

}  // namespace

int run_normalize(const RunSettings& settings, std::ostream& out, std::ostream& err) {
  return Run(settings, out, err).run();
}

}  // namespace lf::normalize
