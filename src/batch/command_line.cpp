/*
 * Turns the arguments into batch settings, or into the status to exit with when there is nothing
 * to run. Each option is bound to a field of the settings, which parsing fills in place; the shard
 * alone passes through a text and is converted afterwards. A result without settings means that
 * help or an error has already been printed.
 */
#include "batch/command_line.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <thread>

#include "batch/batch_run.hpp"
#include "batch/conversion_check.hpp"

namespace lf::batch {
namespace {

// The standard lets hardware_concurrency return 0 when the number is unknown.
unsigned default_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

// The options keep references to `s` and `shard_text`, so both must outlive the parse.
void describe(CLI::App& app, BatchSettings& s, std::string& shard_text) {
  app.add_option("PATH", s.paths,
                 "Files to convert, or folders searched recursively for *.cif (any case)");
  app.add_option("--from", s.list_file, "Read paths from LIST, one a line ('-': standard input)")
      ->type_name("LIST");
  app.add_option("--out", s.out_dir,
                 "Write NAME.out under DIR at each input's relative path, instead of beside it")
      ->type_name("DIR");
  app.add_flag("-c", s.trace, "Trace mode, as in the single-file run");
  app.add_option("--summary", s.summary_path,
                 std::string("Summary table (TSV); default ") + kDefaultSummaryName +
                     " in the output folder, or the current folder")
      ->type_name("FILE");
  app.add_option("-j,--jobs", s.threads, "Threads (default: the number of cores)")
      ->check(CLI::PositiveNumber);
  app.add_flag("-q,--quiet", s.quiet, "No progress line and no totals line");
  app.add_flag("--check", s.check,
               "Check each conversion against a full CIF reading of its file, as "
               "latticefiller-check does: a summary column, 'agrees' or the categories that "
               "differ");
  app.add_flag("--skip-existing", s.skip_existing,
               "Do not convert inputs whose output is newer than the input");
  // An empty string from the validator means accepted. Because it runs parse_shard during the
  // parse, read_command_line can dereference a second call's result unchecked.
  app.add_option("--shard", shard_text,
                 "Only the inputs whose position in the sorted list is K modulo N")
      ->type_name("K/N")
      ->check([](const std::string& text) {
        return parse_shard(text) ? std::string() : std::string("expected K/N with 0 <= K < N");
      });
}

}  // namespace

CommandLine read_command_line(int argc, char** argv) {
  CLI::App app(
      "Converts many CIF files in one process, as latticefiller converts one, and writes a "
      "summary table of how each run ended.",
      "latticefiller-batch");
  BatchSettings settings;
  // Set before the parse, so it stands unless -j overwrites it.
  settings.threads = default_threads();
  std::string shard_text;
  describe(app, settings, shard_text);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A request for help also arrives as a ParseError, with status 0. The library's other codes
    // are folded into 2, to keep to the statuses run_batch uses.
    const int status = app.exit(error);
    return {std::nullopt, status == 0 ? 0 : kUsageOrOutputError};
  }
  if (settings.check && !conversion_check_available()) {
    std::cerr << "--check: this latticefiller-batch was built without gemmi's headers (Debian "
                 "gemmi-dev), so it cannot check conversions\n"
              << "Run with --help for more information.\n";
    return {std::nullopt, kUsageOrOutputError};
  }
  if (!shard_text.empty()) settings.shard = *parse_shard(shard_text);
  return {settings, 0};
}

}  // namespace lf::batch
