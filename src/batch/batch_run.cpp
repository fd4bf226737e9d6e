/*
 * Takes a batch from its settings to an exit status. The named paths become one list of inputs
 * with their outputs, of which the shard's part is the plan; workers then draw positions from the
 * plan through one shared counter, and each hands its result to the tally and its row to the
 * summary. Whatever can refuse the batch is checked before the first conversion starts. The
 * summary is finished only after the workers have been joined.
 */
#include "batch/batch_run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "batch/file_converter.hpp"
#include "batch/input_discovery.hpp"
#include "batch/interrupt.hpp"
#include "batch/ordered_summary.hpp"
#include "batch/output_paths.hpp"
#include "batch/progress.hpp"
#include "batch/summary_table.hpp"
#include "batch/tally.hpp"

namespace lf::batch {
namespace {

void complain(const std::string& text) {
  std::cerr << "latticefiller-batch: " << text << '\n';
}

// No value means the list could not be read and the message is already out; an empty vector means
// nothing was named, which run_batch reports itself. Listed paths follow those of the command
// line.
std::optional<std::vector<std::string>> named_paths(const BatchSettings& settings) {
  std::vector<std::string> paths = settings.paths;
  if (!settings.list_file) return paths;
  std::vector<std::string> listed;
  if (*settings.list_file == "-") {
    listed = read_path_list(std::cin);
  } else {
    std::ifstream list(*settings.list_file);
    if (!list) {
      complain("Cannot read the list '" + *settings.list_file + "'");
      return {};
    }
    listed = read_path_list(list);
  }
  paths.insert(paths.end(), listed.begin(), listed.end());
  return paths;
}

// The position counts in the whole list, not among the selected: shard 1/3 of seven inputs takes
// positions 1 and 4. Selected entries are moved out, so `inputs` must not be read for them
// afterwards.
std::vector<InputEntry> shard_of(std::vector<InputEntry>& inputs, const Shard& shard) {
  std::vector<InputEntry> selected;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (shard.holds(i)) selected.push_back(std::move(inputs[i]));
  return selected;
}

// Compares device and inode instead of names, so a link to an input or another spelling of its
// path is recognised too. A path that does not exist yet is no input.
bool is_input(const std::string& path, const FileIdentities& inputs) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && inputs.contains({st.st_dev, st.st_ino});
}

// The output folder exists (made if missing) and is a folder; the summary is not an input.
bool outputs_can_go(const BatchSettings& settings, const std::string& summary,
                    const FileIdentities& inputs) {
  if (settings.out_dir) {
    std::error_code error;
    std::filesystem::create_directories(*settings.out_dir, error);
    // This test decides, not `error`, which only adds the cause to the message.
    if (!std::filesystem::is_directory(*settings.out_dir)) {
      complain("The output folder '" + *settings.out_dir + "' is not a folder" +
               (error ? ": " + error.message() : std::string()));
      return false;
    }
  }
  if (is_input(summary, inputs)) {
    complain("The summary '" + summary + "' is an input; refused");
    return false;
  }
  return true;
}

std::string summary_path(const BatchSettings& settings) {
  if (settings.summary_path) return *settings.summary_path;
  if (!settings.out_dir) return kDefaultSummaryName;
  return (std::filesystem::path(*settings.out_dir) / kDefaultSummaryName).string();
}

// Converts the inputs on worker threads, each taking the next input of the list, until all
// are done or a signal asks to stop.
void convert_all(const BatchSettings& settings, const Discovery& found,
                 const std::vector<InputEntry>& plan, OrderedSummary& summary, Tally& tally) {
  std::atomic<std::size_t> next{0};
  auto work = [&](unsigned worker) {
    FileConverter converter(settings, found.input_files, worker);
    std::string row;
    // The signal is looked at before a position is taken, never between taking and delivering. A
    // stop therefore leaves no gap: the positions delivered are an unbroken run from 0.
    while (stop_signal() == 0) {
      const std::size_t position = next.fetch_add(1);
      if (position >= plan.size()) break;
      summary.wait_for_room(position);
      FileResult result = converter.convert(plan[position]);
      tally.add(result);
      row.clear();
      append_summary_row(result, settings.check, row);
      summary.deliver(position, row);
    }
  };
  // No more threads than inputs: 8 threads for 3 inputs become 3. The inner max keeps the upper
  // bound at 1 for an empty plan, since std::clamp needs bounds in order.
  const unsigned threads = static_cast<unsigned>(
      std::clamp<std::size_t>(settings.threads, 1, std::max<std::size_t>(plan.size(), 1)));
  // Declared after `next` and `work`, which the threads use by reference, so the joins in its
  // destructor come before those two go away.
  std::vector<std::jthread> workers;
  for (unsigned worker = 1; worker < threads; ++worker) workers.emplace_back(work, worker);
  // The calling thread is worker 0, so a single-threaded run starts no other thread.
  work(0);
}

// A signal outranks the other outcomes: SIGINT, number 2, gives 130 even if an output failed as
// well.
int exit_status(const TallyCounts& counts, int signal_number, bool summary_written) {
  if (signal_number != 0) return 128 + signal_number;
  if (!summary_written || counts.output_failures > 0) return kUsageOrOutputError;
  return counts.not_complete() > 0 ? kSomeNotComplete : kAllComplete;
}

}  // namespace

int run_batch(const BatchSettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::vector<std::string>> paths = named_paths(settings);
  if (!paths) return kUsageOrOutputError;
  if (paths->empty()) {
    complain("No input: name files or folders, or give --from LIST");
    return kUsageOrOutputError;
  }
  Discovery found = discover_inputs(*paths);
  // Done on the whole list before the shard is cut from it, so that the assignment does not depend
  // on which shard is run.
  assign_outputs(found.inputs, settings.out_dir);
  const std::vector<InputEntry> plan = shard_of(found.inputs, settings.shard);

  const std::string summary_file = summary_path(settings);
  if (!outputs_can_go(settings, summary_file, found.input_files)) return kUsageOrOutputError;
  OrderedSummary summary(temporary_tag(0));
  std::string problem;
  if (!summary.open(summary_file, summary_header(settings.check), problem)) {
    complain(problem);
    return kUsageOrOutputError;
  }

  catch_stop_signals();
  Tally tally;
  {
    // The inner scope ends the display before any later message or the totals line goes to
    // standard error, and while the tally it reads still exists.
    std::optional<ProgressDisplay> progress;
    if (!settings.quiet && ::isatty(STDERR_FILENO)) progress.emplace(tally, plan.size());
    convert_all(settings, found, plan, summary, tally);
  }
  const bool summary_written = summary.finish(problem);
  if (!summary_written) complain(problem);

  const TallyCounts counts = tally.counts();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!settings.quiet) std::cerr << totals_line(counts, seconds, stop_signal()) << '\n';
  return exit_status(counts, stop_signal(), summary_written);
}

}  // namespace lf::batch
