/*
 * Turns the arguments of the batch program into a BatchSettings, or into an exit status when the
 * run must not start. The options are bound to the settings first, then CLI11 parses, then the two
 * values held as text are converted, empty names are refused, and last the options that depend on
 * the build are tested. Each refusal ends the reading at once, so one message is written even when
 * several options are wrong. No input is opened and no output is made at this stage.
 */
#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <string>

#include "core/basics/version.hpp"
#include "pipeline/batch_report.hpp"
#include "pipeline/batch_run.hpp"
#include "pipeline/conversion_check.hpp"
#include "pipeline/conversion_fix.hpp"
#include "pipeline/processors.hpp"

namespace lf::batch {
namespace {

// Holds the raw text between the parse and read_values. An empty string stands for an option that
// was not given, and then the value already in the settings stays.
struct OptionTexts {
  std::string jobs;
  std::string shard;
};

// Only registers the options. CLI11 keeps references to the fields of s and texts and writes
// through them during the parse, so both objects must still exist, at the same place, when parse
// runs.
void describe(CLI::App& app, BatchSettings& s, OptionTexts& texts) {
  // Without a leading dash the name makes this a positional argument, and the vector lets it take
  // many values. It is not marked as required, so a command line with no path gets past the parse.
  app.add_option("PATH", s.paths,
                 "Files to convert, or folders searched recursively for *.cif (any case)");
  app.add_option("--from", s.list_file, "Read paths from LIST, one a line ('-': standard input)")
      ->type_name("LIST");
  app.add_option("--out", s.out_dir,
                 "Write NAME.out under DIR at each input's relative path, instead of beside it")
      ->type_name("DIR");
  app.add_flag("-c", s.trace, "Trace mode, as in the single-file run");
  // The default is only told in the help text; summary_path itself stays unset when the option is
  // absent.
  app.add_option("--summary", s.summary_path,
                 std::string("Summary table (TSV; '-': standard output); default ") +
                     kDefaultSummaryName + " in the output folder, or the current folder")
      ->type_name("FILE");
  app.add_option("--report", s.report_path,
                 "Also write a report page of every input (one self-contained HTML file): the "
                 "counts, the settings and a table whose rows open to a drawing of the cell")
      ->type_name("PAGE");
  app.add_option("-j,--jobs", texts.jobs,
                 "Threads (default, and at most: the processors the batch may run on)")
      ->type_name("N");
  app.add_flag("-q,--quiet", s.quiet, "No progress line, no failures and no totals line");
  app.add_flag("--check", s.check,
               "Check each conversion against a full CIF reading of its file, as "
               "latticefiller-check does: a summary column, 'agrees' or the categories that "
               "differ");
  app.add_flag("--fix", s.fix,
               "Convert a file whose check differs from its normalized text instead (written "
               "as NAME.normalized.cif beside NAME.out); implies --check; a summary column, "
               "'as-is', 'fixed (categories)' or 'not fixable: reason'");
  app.add_flag("--skip-existing", s.skip_existing,
               "Keep an output that is newer than its input and whose run completed");
  app.add_flag("--force", s.force,
               "Write over existing NAME.out files that are not outputs of latticefiller");
  app.add_flag("--follow", s.follow_links,
               "Follow symbolic links to folders found in the search (each folder searched once)");
  app.add_option("--shard", texts.shard,
                 "Only the inputs whose position in the sorted list is K modulo N")
      ->type_name("K/N");
  // CLI11 reports a version request by throwing out of parse, so it arrives in read_command_line's
  // catch block like an error, but with status 0.
  app.set_version_flag("--version", "latticefiller-batch, project version " +
                                        std::string(kProjectVersion) + " (latticefiller vers " +
                                        std::string(kBannerNumber) + ")");
}

std::optional<unsigned> thread_count(const std::string& text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: for '4x' from_chars stops at the 'x', so end falls short of
  // the text's end. A sign, a leading space or a number too large for unsigned sets error, and '0'
  // parses but fails the lower bound.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kMostThreads)
    return {};
  return value;
}

// Writes the message and builds the result that stops the program: no settings, and the status for
// wrong usage.
CommandLine refused(const std::string& text) {
  std::cerr << "latticefiller-batch: " << text << "\nRun with --help for more information.\n";
  return {std::nullopt, kUsageOrOutputError};
}

// The values CLI11 takes as text, read here so that a refusal says plainly what was expected.
std::optional<CommandLine> read_values(const OptionTexts& texts, BatchSettings& settings) {
  // The sense of the result is reversed from thread_count: here an empty optional means all is
  // well, and a filled one is the refusal to hand back.
  if (!texts.jobs.empty()) {
    const std::optional<unsigned> threads = thread_count(texts.jobs);
    if (!threads)
      return refused("-j: expected a whole number of threads from 1 to " +
                     std::to_string(kMostThreads) + ", got '" + texts.jobs + "'");
    settings.threads = *threads;
  }
  if (!texts.shard.empty()) {
    const std::optional<Shard> shard = parse_shard(texts.shard);
    if (!shard)
      return refused("--shard: expected K/N, two whole numbers with K below N (0/4 to 3/4), got '" +
                     texts.shard + "'");
    settings.shard = *shard;
  }
  return {};
}

// An empty name (an unset variable in a script) would mean the current folder to some
// programs: here it is refused before anything is done.
std::optional<CommandLine> refuse_empty_names(const BatchSettings& settings) {
  for (const std::string& path : settings.paths)
    if (path.empty()) return refused("an empty path names no file or folder; nothing done");
  // An option that was not given is an unset optional and passes; only one given with an empty
  // value is refused.
  if (settings.out_dir && settings.out_dir->empty())
    return refused("--out: an empty folder name; nothing done");
  if (settings.summary_path && settings.summary_path->empty())
    return refused("--summary: an empty file name; nothing done");
  if (settings.list_file && settings.list_file->empty())
    return refused("--from: an empty file name; nothing done");
  if (settings.report_path && settings.report_path->empty())
    return refused("--report: an empty file name; nothing done");
  return {};
}

}  // namespace

CommandLine read_command_line(int argc, char** argv) {
  CLI::App app(
      "Converts many CIF files in one process, as latticefiller converts one, and writes a "
      "summary table of how each run ended.",
      "latticefiller-batch");
  BatchSettings settings;
  // Set before the options are read, so that read_values replaces it only when -j was given.
  settings.threads = usable_processors();
  OptionTexts texts;
  describe(app, settings, texts);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit prints the help, the version or the error and returns CLI11's own code. Zero is kept
    // for help and version; every other code becomes the one status this program uses for wrong
    // usage.
    const int status = app.exit(error);
    return {std::nullopt, status == 0 ? 0 : kUsageOrOutputError};
  }
  if (std::optional<CommandLine> refusal = read_values(texts, settings)) return *refusal;
  if (std::optional<CommandLine> refusal = refuse_empty_names(settings)) return *refusal;
  // Tested before --fix turns on the check below, so that the message names the option the user
  // typed rather than --check.
  if (settings.fix && !conversion_fix_available())
    return refused(
        "--fix: this latticefiller-batch was built without gemmi's headers (Debian "
        "gemmi-dev), so it cannot fix conversions");
  if (settings.report_path && !report_available())
    return refused(
        "--report: this latticefiller-batch was built without gemmi's headers (Debian "
        "gemmi-dev), so it cannot write report pages");
  // Must come before the next test: with --fix alone, check becomes true here, and the run then
  // needs the conversion check to be available too.
  settings.check = settings.check || settings.fix;
  if (settings.check && !conversion_check_available())
    return refused(
        "--check: this latticefiller-batch was built without gemmi's headers (Debian "
        "gemmi-dev), so it cannot check conversions");
  return {settings, 0};
}

}  // namespace lf::batch
