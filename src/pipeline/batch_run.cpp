#include "pipeline/batch_run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/basics/escaped_text.hpp"
#include "pipeline/batch_report.hpp"
#include "pipeline/failure_list.hpp"
#include "pipeline/file_converter.hpp"
#include "pipeline/input_discovery.hpp"
#include "pipeline/interrupt.hpp"
#include "pipeline/ordered_pool.hpp"
#include "pipeline/output_paths.hpp"
#include "pipeline/processors.hpp"
#include "pipeline/progress.hpp"
#include "pipeline/summary_rows.hpp"
#include "pipeline/summary_table.hpp"
#include "pipeline/tally.hpp"

namespace lf::batch {
namespace {

// The text may quote names from outside: escaped, as every name the batch prints.
void complain(const std::string& text) {
  std::cerr << "latticefiller-batch: " << escaped(text) << '\n';
}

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

std::vector<InputEntry> shard_of(std::vector<InputEntry>& inputs, const Shard& shard) {
  std::vector<InputEntry> selected;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (shard.holds(i)) selected.push_back(std::move(inputs[i]));
  return selected;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The input whose output the summary would be, if any: the same name in the same folder.
const InputEntry* input_writing(const std::string& summary, const std::vector<InputEntry>& plan) {
  struct stat summary_folder;
  if (summary.empty() || ::stat(folder_of(summary).c_str(), &summary_folder) != 0) return nullptr;
  const std::string name = base_name(summary);
  for (const InputEntry& input : plan) {
    if (input.output.empty() || base_name(input.output) != name) continue;
    struct stat folder;
    if (::stat(folder_of(input.output).c_str(), &folder) == 0 && same_file(folder, summary_folder))
      return &input;
  }
  return nullptr;
}

bool is_input(const std::string& path, const FileIdentities& inputs) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && inputs.contains({st.st_dev, st.st_ino});
}

// The output folder exists (made if missing), is a folder, and may be written.
bool output_folder_ready(const BatchSettings& settings) {
  if (!settings.out_dir) return true;
  const std::string& folder = *settings.out_dir;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder)) {
    complain("The output folder '" + folder + "' is not a folder" +
             (error ? ": " + error.message() : std::string()));
    return false;
  }
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    complain("The output folder '" + folder + "' cannot be written: " + std::strerror(errno));
    return false;
  }
  return true;
}

// The summary goes neither over an input nor where an output goes.
bool summary_place_allowed(const SummaryFile& summary, const Discovery& found,
                           const std::vector<InputEntry>& plan) {
  const std::string& target = summary.target();
  if (is_input(target, found.input_files)) {
    complain("The summary '" + target + "' is an input; refused");
    return false;
  }
  if (const InputEntry* input = input_writing(target, plan)) {
    complain("The summary '" + target + "' is the output of '" + input->path + "'; refused");
    return false;
  }
  return true;
}

// The report goes neither over an input, nor where an output or the summary goes, nor over
// anything that is not a report page.
bool report_place_allowed(const std::string& target, const SummaryFile& summary,
                          const Discovery& found, const std::vector<InputEntry>& plan) {
  if (is_input(target, found.input_files)) {
    complain("The report '" + target + "' is an input; refused");
    return false;
  }
  if (const InputEntry* input = input_writing(target, plan)) {
    complain("The report '" + target + "' is the output of '" + input->path + "'; refused");
    return false;
  }
  if (target == summary.target()) {
    complain("The report '" + target + "' is the summary; refused");
    return false;
  }
  const std::string problem = report_place_problem(target);
  if (!problem.empty()) complain(problem);
  return problem.empty();
}

std::string summary_path(const BatchSettings& settings) {
  if (settings.summary_path) return *settings.summary_path;
  if (!settings.out_dir) return kDefaultSummaryName;
  return (std::filesystem::path(*settings.out_dir) / kDefaultSummaryName).string();
}

FileResult not_run(const InputEntry& input) {
  FileResult result;
  result.path = input.path;
  result.disposition = Disposition::kNotRun;
  return result;
}

// Every input's own output, which no output of another may take.
std::unordered_set<std::string> planned_outputs(const std::vector<InputEntry>& plan) {
  std::unordered_set<std::string> outputs;
  for (const InputEntry& input : plan)
    if (!input.output.empty()) outputs.insert(input.output);
  return outputs;
}

// An input whose conversion memory ran out for: a failed row.
FileResult out_of_memory(const InputEntry& input) {
  FileResult result;
  result.path = input.path;
  result.run = failed_run(Failure{"Out of memory"});
  return result;
}

// What the workers and the one who records their results share.
struct Shared {
  const BatchSettings& settings;
  const Discovery& found;
  const std::vector<InputEntry>& plan;
  SummaryRows& summary;
  Tally& tally;
  FailureList& failures;
  BatchReport* report;  // with --report
  OutputFolders& folders;
  const EarlierSummary& earlier;
  const std::unordered_set<std::string>& planned;  // every input's own output
};

FileResult result_of(FileConverter* converter, const InputEntry& input) {
  if (converter == nullptr || stop_requested()) return not_run(input);
  try {
    return converter->convert(input);
  } catch (const std::bad_alloc&) {
    stop_for_lack_of_memory();
    return out_of_memory(input);
  }
}

using Pool = OrderedPool<FileResult>;

// A worker with a converter of its own (throws std::bad_alloc when there is no memory for its
// run record); without a converter it only lists the inputs as not run.
Pool::Worker worker_of(Shared& shared, std::shared_ptr<FileConverter> converter) {
  return [&shared, converter = std::move(converter)](std::size_t position) {
    return result_of(converter.get(), shared.plan[position]);
  };
}

std::shared_ptr<FileConverter> new_converter(Shared& shared) {
  return std::make_shared<FileConverter>(shared.settings, shared.found.input_files, shared.folders,
                                         shared.earlier, shared.planned);
}

// The converter of a worker on a thread of its own, which does no work without memory for its
// run record or its search tables (throws std::bad_alloc): the threads that have theirs convert
// at full speed, where one that went on without its tables would search large cells a thousand
// times as slowly.
std::shared_ptr<FileConverter> thread_converter(Shared& shared) {
  std::shared_ptr<FileConverter> converter = new_converter(shared);
  if (!converter->has_search_memory()) throw std::bad_alloc();
  return converter;
}

// Counts, lists and writes the row of the input at `position`, and the rows of its
// structures, in list order.
void record(Shared& shared, std::size_t position, const FileResult& result, std::string& row) {
  try {
    if (shared.report) shared.report->add(position, result);
    row.clear();
    const auto add_row = [&](const FileResult& each) {
      shared.tally.add(each);
      shared.failures.add(position, each);
      append_summary_row(each, shared.settings.check, row, shared.settings.fix);
    };
    add_row(result);
    for (const FileResult& each : result.structures) add_row(each);
    shared.summary.append(row);
  } catch (const std::bad_alloc&) {
    // Not even the row could be had: the summary cannot be completed.
    stop_for_lack_of_memory();
    shared.summary.give_up();
  }
}

// Converts the inputs on as many threads as asked for and can be had, on the one worker pool;
// this thread is one of the workers and records every result in list order. Once the batch is
// asked to stop, the inputs left are only listed as not run. Returns whether the batch went
// without the neighbour search's tables.
bool convert_all(Shared& shared, unsigned threads) {
  std::shared_ptr<FileConverter> own;
  try {
    own = new_converter(shared);
  } catch (const std::bad_alloc&) {
    stop_for_lack_of_memory();
  }
  // The first worker goes on without its search tables, since no other may have them; it says so
  // before the work, which may be slow.
  if (own && !own->has_search_memory())
    complain(
        "no memory for the neighbour search's tables: cells of many atoms are searched atom by "
        "atom, which can take a thousand times as long");
  // Without a converter of its own the batch starts no threads.
  Pool pool(
      shared.plan.size(), own ? threads : 1,
      [&shared] { return worker_of(shared, thread_converter(shared)); }, worker_of(shared, own));
  std::string row;
  for (std::size_t position = 0; position < shared.plan.size(); ++position) {
    std::optional<FileResult> result;
    try {
      result = pool.next();
    } catch (const std::bad_alloc&) {
      stop_for_lack_of_memory();
    }
    if (!result) result = out_of_memory(shared.plan[position]);
    record(shared, position, *result, row);
  }
  pool.stop();
  const std::size_t started = pool.threads_started();
  const unsigned without_record = pool.workers_not_made();
  if (own && !shared.settings.quiet && (!pool.refusal().empty() || without_record > 0)) {
    const std::size_t working = 1 + started - without_record;
    complain("converted on " + std::to_string(working) + " of " + std::to_string(threads) +
             " threads: " +
             (pool.refusal().empty()
                  ? std::string("no memory for more run records and search tables")
                  : pool.refusal()));
  }
  return own && !own->has_search_memory();
}

int exit_status(const TallyCounts& counts, bool summary_written, bool report_written) {
  if (stop_signal() != 0) return 128 + stop_signal();
  if (stop_requested() || !summary_written || !report_written || counts.output_failures > 0)
    return kUsageOrOutputError;
  return counts.not_complete() > 0 || counts.check_differs > 0 ? kSomeNotComplete : kAllComplete;
}

unsigned threads_for(const BatchSettings& settings, std::size_t inputs) {
  const std::size_t most = std::min<std::size_t>(settings.threads, usable_processors());
  return static_cast<unsigned>(std::clamp<std::size_t>(inputs, 1, std::max<std::size_t>(most, 1)));
}

void tell_how_it_stopped(const TallyCounts& counts) {
  const std::size_t not_run = counts.of(Outcome::kNotRun);
  std::string text = stop_signal() != 0 ? "stopped by " + stop_cause() : "out of memory: stopped";
  text += "; " + files(not_run) + " not converted (outcome not-run in the summary)";
  complain(text);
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
  Discovery found = discover_inputs(*paths, settings.follow_links);
  assign_outputs(found.inputs, settings.out_dir);
  const std::vector<InputEntry> plan = shard_of(found.inputs, settings.shard);

  if (!output_folder_ready(settings)) return kUsageOrOutputError;
  OutputFolders folders(settings.out_dir);
  std::string problem;
  if (!folders.open_root(problem)) {
    complain(problem);
    return kUsageOrOutputError;
  }
  const std::string summary_name = summary_path(settings);
  // From here on a temporary may exist: a signal asks to stop instead of ending the process.
  catch_stop_signals();
  // Read before this batch's summary takes its place.
  const EarlierSummary earlier = settings.skip_existing && (settings.check || settings.fix)
                                     ? EarlierSummary::read(summary_name)
                                     : EarlierSummary();
  SummaryRows summary;
  if (!summary.open(summary_name, summary_header(settings.check, settings.fix), problem)) {
    complain(problem);
    return kUsageOrOutputError;
  }
  if (!summary_place_allowed(summary.file(), found, plan)) return kUsageOrOutputError;
  std::optional<BatchReport> report;
  if (settings.report_path) {
    if (!report_place_allowed(*settings.report_path, summary.file(), found, plan))
      return kUsageOrOutputError;
    report.emplace(settings, plan.size());
  }

  Tally tally;
  FailureList failures;
  const std::unordered_set<std::string> planned = planned_outputs(plan);
  Shared shared{settings, found,   plan,   summary, tally, failures, report ? &*report : nullptr,
                folders,  earlier, planned};
  folders.sweep(summary.file().folder());
  bool slow_search = false;
  {
    std::optional<ProgressDisplay> progress;
    if (!settings.quiet && ::isatty(STDERR_FILENO)) {
      try {
        progress.emplace(tally, plan.size());
      } catch (const std::system_error&) {
        // No thread for it: the batch goes on without a progress line.
      }
    }
    slow_search = convert_all(shared, threads_for(settings, plan.size()));
  }
  const bool summary_written = summary.finish(problem);
  if (!summary_written) complain(problem);
  const bool report_written = !report || report->write(problem);
  if (!report_written) complain(problem);

  const TallyCounts counts = tally.counts();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!settings.quiet) {
    std::cerr << failures.report(summary_name);
    std::cerr << totals_line(counts, seconds, stop_cause())
              << (slow_search ? "; without the neighbour search's tables (no memory for them)" : "")
              << '\n';
  }
  if (stop_requested()) tell_how_it_stopped(counts);
  return exit_status(counts, summary_written, report_written);
}

}  // namespace lf::batch
