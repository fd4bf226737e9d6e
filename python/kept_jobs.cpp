#include "kept_jobs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converted_file.hpp"
#include "core/basics/owned_descriptor.hpp"
#include "core/run/record_memory.hpp"
#include "core/run/run_record.hpp"
#include "core/text_out/writer.hpp"
#include "pipeline/input_file.hpp"

namespace lf::python {
namespace {

// A structure in the shape of the larger common files: eight operations and 125 sites in
// general positions, a thousand atoms in the cell. Converting it goes through the reading, the
// filling of the cell, the neighbour search and the writing, and touches the front of each of
// the record's and the search's tables as far as any file of up to a thousand atoms does.
std::string warm_up_structure() {
  std::string text =
      "data_warm_up\n_cell_length_a 20\n_cell_length_b 21\n_cell_length_c 22\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "loop_\n_symmetry_equiv_pos_as_xyz\n"
      "x,y,z\n-x,-y,z\n-x,y,-z\nx,-y,-z\n-x,-y,-z\nx,y,-z\nx,-y,z\n-x,y,z\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n";
  constexpr int kSide = 5;  // sites a side, none on a mirror plane nor on an image of another
  int site = 0;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j)
      for (int k = 0; k < kSide; ++k) {
        // C<site> C 0.<2i+1>3 0.<2j+1>1 0.<2k+1>7
        text.append("C").append(std::to_string(++site)).append(" C 0.");
        text.append(std::to_string(1 + 2 * i)).append("3 0.");
        text.append(std::to_string(1 + 2 * j)).append("1 0.");
        text.append(std::to_string(1 + 2 * k)).append("7\n");
      }
  return text;
}

class JobShelf {
 public:
  std::unique_ptr<batch::FileJob> take() {
    std::lock_guard lock(mutex_);
    if (kept_.empty()) return nullptr;
    std::unique_ptr<batch::FileJob> job = std::move(kept_.back());
    kept_.pop_back();
    return job;
  }
  // A job that cannot be kept for want of memory is let go.
  void keep(std::unique_ptr<batch::FileJob> job) noexcept {
    if (!job) return;
    std::lock_guard lock(mutex_);
    try {
      kept_.push_back(std::move(job));
    } catch (const std::bad_alloc&) {
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<batch::FileJob>> kept_;
};

JobShelf& shelf() {
  static JobShelf* kept = new JobShelf;  // never destroyed: workers may outlive statics
  return *kept;
}

// `text` in a pipe whose writing end is closed, to be read as a file is; nothing when the
// system gives no pipe or the text does not fit in it.
std::optional<batch::OpenedInput> input_holding(std::string_view text) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  batch::OpenedInput input;
  input.file = OwnedDescriptor(ends[0]);
  const OwnedDescriptor writing(ends[1]);
  // The pipe is empty and holds at least 64 KiB, so the one write does not wait.
  ssize_t written = -1;
  do {
    written = ::write(writing.fd(), text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  if (written != static_cast<ssize_t>(text.size()) || ::fstat(input.file.fd(), &input.about) != 0)
    return std::nullopt;
  return input;
}

// The tables a larger file writes more of than the structure does, whole: the block the input
// is read ahead into (a few kilobytes of the structure, the whole of it for a file of 64 KiB or
// more) and the operations (eight of the structure's, up to 196 of a file's).
void prepare_what_the_structure_leaves(RunRecord& record) {
  prepare_for_writing(record.input_block.data(), sizeof(record.input_block));
  prepare_for_writing(record.ops.data(), sizeof(record.ops));
}

}  // namespace

// The structure is read from a pipe as a file is, so that the room for a file's bytes is set
// up too, at the size a read of unknown length starts with; in memory when no pipe can be had.
std::unique_ptr<batch::FileJob> ready_job() {
  auto job = std::make_unique<batch::FileJob>();
  static const std::string warm_up = warm_up_structure();
  if (const std::optional<batch::OpenedInput> input = input_holding(warm_up)) {
    StringSink output;
    static_cast<void>(job->run(*input, "warm-up", batch::JobSettings{}, output));
  } else {
    static_cast<void>(convert_in_memory(warm_up, false, job->record()));
  }
  prepare_what_the_structure_leaves(job->record());
  return job;
}

std::shared_ptr<batch::FileJob> kept_job() {
  std::unique_ptr<batch::FileJob> job = shelf().take();
  if (!job) job = std::make_unique<batch::FileJob>();
  return std::shared_ptr<batch::FileJob>(job.release(), [](batch::FileJob* done) {
    shelf().keep(std::unique_ptr<batch::FileJob>(done));
  });
}

void keep_a_ready_job() {
  shelf().keep(ready_job());
}

}  // namespace lf::python
