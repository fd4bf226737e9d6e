// latticefiller-batch among the user's own files, in shared folders, and short of resources:
// nothing of the user's is replaced, temporaries cannot be turned against anyone, the summary
// goes where it is told, paths are what the kernel makes of them, and every run ends with a
// summary that tells the truth about every file. Where permissions matter the batch runs as the
// user nobody (65534) in a forked child, since the tests run as root here.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <thread>

#include "batch_helpers.hpp"
#include "files/temporary_name.hpp"

namespace batch_test {
namespace {

const fs::path kExamples = LATTICEFILLER_EXAMPLES_DIR;
const fs::path kCases = LATTICEFILLER_CASES_DIR;

std::string nacl() {
  return read_file(kExamples / "nacl.cif");
}

std::string single_output(const fs::path& directory, const std::string& name) {
  return run({kSingle, name}, {directory}).standard_output;
}

// The names in a folder that are temporaries of some batch.
std::vector<std::string> temporaries_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (lf::files::temporary_owner(name)) names.push_back(name);
  }
  return names;
}

// The programs copied to where the user nobody can surely run them.
struct UnprivilegedPrograms {
  explicit UnprivilegedPrograms(const Scratch& scratch) : batch(scratch / "bin/batch") {
    fs::create_directories(scratch / "bin");
    fs::copy_file(kBatch, batch);
    ::chmod((scratch / "bin").c_str(), 0755);
  }
  fs::path batch;
};

RunResult run_unprivileged(const UnprivilegedPrograms& programs, const fs::path& directory,
                           std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), programs.batch.string());
  RunResult result = run(arguments, {directory, true});
  EXPECT_NE(result.status, 122) << "could not run as the user nobody";
  EXPECT_NE(result.status, 123) << "the user nobody could not run the program";
  return result;
}

TEST(BatchSafety, AnOutputThatIsNotOursIsNeverReplacedUnlessForced) {
  Scratch scratch;
  write_file(scratch / "proj/rutile.cif", nacl());
  write_file(scratch / "proj/rutile.out", "SCF energy -4413.2\n");
  write_file(scratch / "proj/linked.cif", nacl());
  write_file(scratch / "elsewhere.txt", "not to be touched\n");
  fs::create_symlink("../elsewhere.txt", scratch / "proj/linked.out");
  write_file(scratch / "proj/ours.cif", nacl());
  write_file(scratch / "proj/ours.out", "$dolines      latticefiller vers 220221\nold\n");

  RunResult batch = run_batch(scratch.path(), {"proj"});
  EXPECT_EQ(batch.status, 2);
  Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  const std::pair<const char*, const char*> refused[] = {
      {"proj/rutile.cif",
       "'proj/rutile.out' exists and is not a latticefiller output; not written"},
      {"proj/linked.cif",
       "'proj/linked.out' exists and is not a latticefiller output; not written"},
  };
  for (const auto& [path, text] : refused) {
    EXPECT_EQ(summary.row(path).at("outcome"), "failed") << path;
    EXPECT_EQ(summary.row(path).at("stderr"), text) << path;
    EXPECT_EQ(summary.row(path).at("output"), "") << path;
    EXPECT_NE(batch.standard_error.find(std::string(path) + ": failed: " + text), std::string::npos)
        << batch.standard_error;
  }
  EXPECT_EQ(read_file(scratch / "proj/rutile.out"), "SCF energy -4413.2\n");
  EXPECT_TRUE(fs::is_symlink(scratch / "proj/linked.out"));
  EXPECT_EQ(read_file(scratch / "elsewhere.txt"), "not to be touched\n");
  // An output of an earlier run is ours to write over.
  EXPECT_EQ(summary.row("proj/ours.cif").at("outcome"), "complete");
  EXPECT_EQ(read_file(scratch / "proj/ours.out"), single_output(scratch.path(), "proj/ours.cif"));

  RunResult forced = run_batch(scratch.path(), {"-q", "--force", "proj"});
  EXPECT_EQ(forced.status, 0) << forced.standard_error;
  EXPECT_EQ(read_file(scratch / "proj/rutile.out"),
            single_output(scratch.path(), "proj/rutile.cif"));
  // Forced, the link itself is replaced; what it led to is not written through it.
  EXPECT_FALSE(fs::is_symlink(scratch / "proj/linked.out"));
  EXPECT_EQ(read_file(scratch / "elsewhere.txt"), "not to be touched\n");
}

// Where the summary goes for each kind of path, and what is left of the place afterwards.
TEST(BatchSafety, TheSummaryGoesWhereItIsTold) {
  Scratch scratch;
  write_file(scratch / "a.cif", nacl());
  const std::string header_start = "path\toutcome\t";

  // "-" is standard output; no file of that name appears.
  RunResult to_stdout = run_batch(scratch.path(), {"-q", "--summary", "-", "a.cif"});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_TRUE(to_stdout.standard_output.starts_with(header_start)) << to_stdout.standard_output;
  EXPECT_NE(to_stdout.standard_output.find("\na.cif\tcomplete\t"), std::string::npos);
  EXPECT_FALSE(fs::exists(scratch / "-"));

  // /dev/stdout is written as standard output is, whatever standard output is.
  RunResult dev_stdout = run_batch(scratch.path(), {"-q", "--summary", "/dev/stdout", "a.cif"});
  EXPECT_EQ(dev_stdout.status, 0) << dev_stdout.standard_error;
  EXPECT_TRUE(dev_stdout.standard_output.starts_with(header_start));

  // A link: its target is written, the link stays.
  fs::create_directories(scratch / "kept");
  fs::create_symlink("kept/target.tsv", scratch / "link.tsv");
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--summary", "link.tsv", "a.cif"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(scratch / "link.tsv"));
  EXPECT_TRUE(read_file(scratch / "kept/target.tsv").starts_with(header_start));

  // A FIFO is written, not replaced.
  ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0666), 0);
  RunResult through_fifo =
      run({"/bin/sh", "-c", "cat fifo > got.tsv & " + kBatch + " -q --summary fifo a.cif; wait"},
          {scratch.path()});
  EXPECT_EQ(through_fifo.status, 0) << through_fifo.standard_error;
  EXPECT_TRUE(fs::is_fifo(scratch / "fifo"));
  EXPECT_TRUE(read_file(scratch / "got.tsv").starts_with(header_start));

  // A device is written, not replaced (a node of the null device made here, where the tests
  // may make one).
  if (::mknod((scratch / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    ASSERT_EQ(run_batch(scratch.path(), {"-q", "--summary", "null", "a.cif"}).status, 0);
    EXPECT_TRUE(fs::is_character_file(scratch / "null"));
  } else {
    ADD_FAILURE() << "no device node could be made to write the summary to; that case is untried";
  }
}

TEST(BatchSafety, ASummaryThatCannotGoWhereToldStopsTheBatchBeforeItStarts) {
  Scratch scratch;
  const UnprivilegedPrograms programs(scratch);
  write_file(scratch / "col/nacl.cif", nacl());
  write_file(scratch / "theirs.tsv", "root's own table\n");
  ::chmod((scratch / "theirs.tsv").c_str(), 0644);
  fs::create_directories(scratch / "work");
  ::chmod((scratch / "work").c_str(), 0777);
  ::chmod((scratch / "col").c_str(), 0777);
  const struct {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"--summary", "no/such/folder/s.tsv", "col"},
       "latticefiller-batch: Cannot write the summary 'no/such/folder/s.tsv': No such file or "
       "directory\n"},
      {{"--summary", "col/nacl.out", "col"},
       "latticefiller-batch: The summary 'col/nacl.out' is the output of 'col/nacl.cif'; "
       "refused\n"},
      {{"--summary", "theirs.tsv", "col"},
       "latticefiller-batch: Cannot write the summary 'theirs.tsv': Permission denied\n"},
      {{"--summary", "col", "col"},
       "latticefiller-batch: Cannot write the summary 'col': it is "
       "a folder\n"},
  };
  for (const auto& c : cases) {
    RunResult batch = run_unprivileged(programs, scratch.path(), c.arguments);
    EXPECT_EQ(batch.status, 2) << c.arguments[1];
    EXPECT_EQ(batch.standard_error, c.says);
    EXPECT_FALSE(fs::exists(scratch / "col/nacl.out")) << "a conversion started";
    EXPECT_FALSE(fs::exists(scratch / "no"));
    EXPECT_EQ(temporaries_in(scratch / "col"), std::vector<std::string>{});
  }
  EXPECT_EQ(read_file(scratch / "theirs.tsv"), "root's own table\n");

  // An output folder that exists but cannot be written is told as such.
  fs::create_directories(scratch / "locked-out");
  ::chmod((scratch / "locked-out").c_str(), 0755);
  RunResult locked = run_unprivileged(programs, scratch.path(), {"--out", "locked-out", "col"});
  EXPECT_EQ(locked.status, 2);
  EXPECT_EQ(locked.standard_error,
            "latticefiller-batch: The output folder 'locked-out' cannot be written: Permission "
            "denied\n");
}

TEST(BatchSafety, TemporariesOfProcessesThatAreGoneAreRemovedAndNothingElse) {
  Scratch scratch;
  write_file(scratch / "in/a.cif", nacl());
  write_file(scratch / "victim.txt", "precious\n");
  // A process that has ended, on this host.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string ours = lf::files::new_temporary_name();  // this host, this (live) process
  const auto owner = lf::files::temporary_owner(ours);
  ASSERT_TRUE(owner);
  const std::string host = owner->host;
  const std::string of_gone = ".lf-" + host + "-" + std::to_string(gone) + "-0123456789abcdef.tmp";
  const std::string link_of_gone =
      ".lf-" + host + "-" + std::to_string(gone) + "-fedcba9876543210.tmp";
  const std::string other_host = std::string(".lf-") +
                                 (host == "00000000" ? "11111111" : "00000000") + "-" +
                                 std::to_string(gone) + "-0123456789abcdef.tmp";
  for (const fs::path& folder : {scratch / "in", scratch / "out/in"}) {
    write_file(folder / of_gone, "half an output");
    write_file(folder / ours, "a live batch's");
    write_file(folder / other_host, "another machine's");
    // A link planted at a temporary's name: removed as a name, what it leads to untouched.
    fs::create_symlink(scratch / "victim.txt", folder / link_of_gone);
  }
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "in"}).status, 0);
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--out", "out", "in"}).status, 0);
  for (const fs::path& folder : {scratch / "in", scratch / "out/in"}) {
    std::vector<std::string> left = temporaries_in(folder);
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {ours, other_host};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << folder;
  }
  EXPECT_EQ(read_file(scratch / "victim.txt"), "precious\n");
  EXPECT_EQ(read_file(scratch / "in/a.out"), single_output(scratch.path(), "in/a.cif"));
}

TEST(BatchSafety, PathsAreWhatTheKernelMakesOfThem) {
  Scratch scratch;
  // a/../x.cif through a link a -> real/sub is real/x.cif, not ./x.cif.
  write_file(scratch / "real/sub/placeholder.txt", "");
  write_file(scratch / "real/x.cif", nacl());
  write_file(scratch / "x.cif", "");
  fs::create_symlink("real/sub", scratch / "a");
  RunResult through_link = run_batch(scratch.path(), {"-q", "a/../x.cif"});
  EXPECT_EQ(through_link.status, 0) << through_link.standard_error;
  Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  EXPECT_EQ(summary.paths(), std::vector<std::string>{"a/../x.cif"});
  EXPECT_EQ(summary.rows[0].at("output"), "a/../x.out");
  EXPECT_EQ(read_file(scratch / "real/x.out"), single_output(scratch.path(), "real/x.cif"));
  EXPECT_FALSE(fs::exists(scratch / "x.out"));

  // The same file named twice, and by a second name, is converted once.
  fs::create_hard_link(scratch / "real/x.cif", scratch / "real/y.cif");
  ASSERT_EQ(run_batch(scratch.path(),
                      {"-q", "real/x.cif", (scratch / "real/x.cif").string(), "real/y.cif"})
                .status,
            0);
  EXPECT_EQ(read_summary(scratch / "latticefiller-summary.tsv").rows.size(), 1u);
}

TEST(BatchSafety, LinksToFoldersAreFollowedOnlyWhenAskedAndEachFolderOnce) {
  Scratch scratch;
  // Ten levels, each with two links to the next: 1024 ways to the deepest folder.
  constexpr int kLevels = 10;
  for (int level = 0; level <= kLevels; ++level) {
    const fs::path folder = scratch / ("tree/d" + std::to_string(level));
    write_file(folder / "f.cif", nacl());
    if (level < kLevels) {
      fs::create_symlink("../d" + std::to_string(level + 1), folder / "l1");
      fs::create_symlink("../d" + std::to_string(level + 1), folder / "l2");
    }
  }
  write_file(scratch / "tree/d0/.hidden/h.cif", nacl());

  ASSERT_EQ(run_batch(scratch.path(), {"-q", "tree/d0"}).status, 0);
  EXPECT_EQ(read_summary(scratch / "latticefiller-summary.tsv").paths(),
            std::vector<std::string>{"tree/d0/f.cif"});

  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--follow", "tree/d0"}).status, 0);
  const Summary followed = read_summary(scratch / "latticefiller-summary.tsv");
  EXPECT_EQ(followed.rows.size(), static_cast<std::size_t>(kLevels + 1));
  EXPECT_EQ(followed.paths().front(), "tree/d0/f.cif");

  // A hidden folder is searched when it is named.
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "tree/d0/.hidden"}).status, 0);
  EXPECT_EQ(read_summary(scratch / "latticefiller-summary.tsv").paths(),
            std::vector<std::string>{"tree/d0/.hidden/h.cif"});
}

TEST(BatchSafety, AnInputThatIsNoLongerARegularFileWhenOpenedIsRefusedWithoutWaiting) {
  Scratch scratch;
  // Enough files before the last two that the batch is still busy when they are swapped.
  constexpr int kFiles = 3000;
  fs::create_directories(scratch / "in");
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "in/f%05d.cif", i);
    fs::copy_file(kExamples / "nacl.cif", scratch / name);
  }
  write_file(scratch / "in/y-fifo.cif", nacl());
  write_file(scratch / "in/z-zero.cif", nacl());
  const pid_t pid = start({kBatch, "-q", "-j", "1", "in"}, {scratch.path()}, scratch / "stdout.txt",
                          scratch / "stderr.txt");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(scratch / "in/f00000.out") && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ASSERT_TRUE(fs::exists(scratch / "in/f00000.out"));
  // Listed as regular files; a FIFO without a writer and an endless device by the time they
  // are opened.
  fs::remove(scratch / "in/y-fifo.cif");
  ASSERT_EQ(::mkfifo((scratch / "in/y-fifo.cif").c_str(), 0666), 0);
  fs::remove(scratch / "in/z-zero.cif");
  fs::create_symlink("/dev/zero", scratch / "in/z-zero.cif");
  int status = -1;
  while (std::chrono::steady_clock::now() < give_up && ::waitpid(pid, &status, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (std::chrono::steady_clock::now() >= give_up) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    FAIL() << "the batch hangs on a FIFO or a device";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  ASSERT_EQ(summary.rows.size(), static_cast<std::size_t>(kFiles + 2));
  EXPECT_EQ(summary.row("in/y-fifo.cif").at("stderr"), "'in/y-fifo.cif' is not a regular file");
  EXPECT_EQ(summary.row("in/z-zero.cif").at("stderr"), "'in/z-zero.cif' is not a regular file");
  EXPECT_EQ(summary.row("in/z-zero.cif").at("outcome"), "failed");
  EXPECT_FALSE(fs::exists(scratch / "in/z-zero.out"));
}

TEST(BatchSafety, TheLongestNameAFolderMayHoldIsConverted) {
  Scratch scratch;
  const std::string stem(251, 'n');  // with ".cif", 255 bytes
  write_file(scratch / (stem + ".cif"), nacl());
  write_file(scratch / (stem.substr(0, 250) + "x.cif"), nacl());
  const RunResult batch = run_batch(scratch.path(), {"-q", "--summary", "-", "."});
  EXPECT_EQ(batch.status, 0) << batch.standard_output;
  EXPECT_EQ(read_file(scratch / (stem + ".out")), single_output(scratch.path(), stem + ".cif"));
  EXPECT_TRUE(fs::exists(scratch / (stem.substr(0, 250) + "x.out")));
}

// An existing output the batch cannot read is reported as such, not as someone else's file.
TEST(BatchSafety, AnExistingOutputThatCannotBeReadIsReportedAsSuch) {
  Scratch scratch;
  const UnprivilegedPrograms programs(scratch);
  write_file(scratch / "col/nacl.cif", nacl());
  write_file(scratch / "col/nacl.out", "$dolines      latticefiller vers 220221\n");
  ::chmod((scratch / "col").c_str(), 0777);
  ::chmod((scratch / "col/nacl.out").c_str(), 0200);
  const RunResult batch = run_unprivileged(programs, scratch.path(), {"-q", "col"});
  EXPECT_EQ(batch.status, 2);
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  EXPECT_EQ(summary.row("col/nacl.cif").at("stderr"),
            "Cannot read the existing output 'col/nacl.out': Permission denied; not written");
  EXPECT_EQ(read_file(scratch / "col/nacl.out"), "$dolines      latticefiller vers 220221\n");
}

// Under a limit of its memory the batch starts fewer threads or, with too little for even one
// run record, stops; either way it ends with a summary of every file and no temporaries left.
TEST(BatchSafety, ShortOfMemoryTheBatchStillEndsWithItsSummary) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-sanitized program cannot run under a memory limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "an address-sanitized program cannot run under a memory limit";
#endif
#endif
  Scratch scratch;
  constexpr int kFiles = 20;
  for (int i = 0; i < kFiles; ++i)
    write_file(scratch / ("in/m" + std::to_string(100 + i) + ".cif"), nacl());
  bool short_of_memory_seen = false;
  for (rlim_t megabytes : {6, 8, 10, 12, 16, 20, 24, 32, 64}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    fs::remove_all(scratch / "out");
    RunOptions limited{scratch.path()};
    limited.address_space = megabytes << 20;
    const RunResult batch =
        run({kBatch, "-j", "8", "--out", "out", "--summary", "s.tsv", "in"}, limited);
    // Too little to load the program at all: nothing to say of the batch.
    if (batch.standard_error.find("error while loading") != std::string::npos) continue;
    ASSERT_TRUE(batch.status == 0 || batch.status == 2) << batch.status << batch.standard_error;
    const Summary summary = read_summary(scratch / "s.tsv");
    ASSERT_EQ(summary.rows.size(), static_cast<std::size_t>(kFiles));
    if (batch.status == 2) {
      EXPECT_NE(batch.standard_error.find("latticefiller-batch: out of memory: stopped; "),
                std::string::npos)
          << batch.standard_error;
      for (const auto& row : summary.rows) EXPECT_EQ(row.at("outcome"), "not-run");
      short_of_memory_seen = true;
    } else {
      for (const auto& row : summary.rows) EXPECT_EQ(row.at("outcome"), "complete");
      short_of_memory_seen |= batch.standard_error.find("threads: ") != std::string::npos;
    }
    if (fs::exists(scratch / "out/in")) {
      EXPECT_EQ(temporaries_in(scratch / "out/in").size(), 0u);
    }
  }
  EXPECT_TRUE(short_of_memory_seen) << "no limit was tight enough to try the batch";
}

void set_modification_time(const fs::path& path, std::chrono::seconds from_now) {
  fs::last_write_time(path, fs::file_time_type::clock::now() + from_now);
}

// --skip-existing keeps only an output of a run that completed, of the input in the state it
// was converted in; every other input is converted again.
TEST(BatchTruth, SkipExistingKeepsOnlyCompleteOutputsOfTheInputAsItWasConverted) {
  Scratch scratch;
  write_file(scratch / "complete.cif", nacl());
  write_file(scratch / "stopped.cif", "");
  write_file(scratch / "failed.cif", read_file(kCases / "driver_end_of_file/input.cif"));
  write_file(scratch / "cut.cif", nacl());
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "."}).status, 1);
  EXPECT_TRUE(fs::exists(scratch / "failed.out"))
      << "a failed run leaves what the single run writes";
  // An output cut short (a run killed while writing it elsewhere) with the time of a whole one.
  const auto cut_time = fs::last_write_time(scratch / "cut.out");
  std::string cut = read_file(scratch / "cut.out");
  cut.resize(cut.size() / 2);
  write_file(scratch / "cut.out", cut);
  fs::last_write_time(scratch / "cut.out", cut_time);
  const auto kept_time = fs::last_write_time(scratch / "complete.out");

  const RunResult batch = run_batch(scratch.path(), {"-q", "--skip-existing", "."});
  EXPECT_EQ(batch.status, 1) << "the stopped and failed inputs still do not complete";
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  const struct {
    const char* path;
    const char* outcome;
    const char* disposition;
  } expected[] = {
      {"complete.cif", "complete", "skipped"},
      {"cut.cif", "complete", "converted"},
      {"failed.cif", "failed", "converted"},
      {"stopped.cif", "stopped", "converted"},
  };
  ASSERT_EQ(summary.rows.size(), std::size(expected));
  for (const auto& e : expected) {
    const auto& row = summary.row(e.path);
    EXPECT_EQ(row.at("outcome"), e.outcome) << e.path;
    EXPECT_EQ(row.at("disposition"), e.disposition) << e.path;
  }
  EXPECT_EQ(summary.row("complete.cif").at("output"), "complete.out");
  EXPECT_EQ(summary.row("complete.cif").at("atoms"), "") << "nothing read for a kept output";
  EXPECT_EQ(fs::last_write_time(scratch / "complete.out"), kept_time);
  EXPECT_EQ(read_file(scratch / "cut.out"), single_output(scratch.path(), "cut.cif"));
}

// The same input, or another in its place: what was done to it after its conversion, and
// whether a resumed batch may keep its output.
struct ResumeCase {
  const char* name;
  void (*change)(const fs::path& input);
  const char* disposition;
};

// Puts another file with `text` in the input's place by a rename, as rsync and editors do,
// with the time `from_now` from now.
void replace_by_rename(const fs::path& input, const std::string& text,
                       std::chrono::seconds from_now) {
  const fs::path other = input.parent_path() / ".replacement";
  write_file(other, text);
  set_modification_time(other, from_now);
  fs::rename(other, input);
}

// Another structure: the rock-salt one with a longer first cell edge.
std::string other_nacl() {
  std::string text = nacl();
  const std::size_t at = text.find("5.64");
  if (at != std::string::npos) text.replace(at, 4, "5.71");
  return text;
}

const ResumeCase kResumeCases[] = {
    {"untouched", [](const fs::path&) {}, "skipped"},
    {"replaced by an older file",
     [](const fs::path& input) { replace_by_rename(input, other_nacl(), std::chrono::hours(-2)); },
     "converted"},
    {"replaced by a newer file",
     [](const fs::path& input) { replace_by_rename(input, other_nacl(), std::chrono::hours(2)); },
     "converted"},
    {"touched", [](const fs::path& input) { set_modification_time(input, std::chrono::hours(1)); },
     "converted"},
    {"set back in time",
     [](const fs::path& input) { set_modification_time(input, std::chrono::hours(-1)); },
     "converted"},
    {"written again with the same text",
     [](const fs::path& input) { replace_by_rename(input, nacl(), std::chrono::seconds(0)); },
     "converted"},
    {"copied over with its own time (the same state)",
     [](const fs::path& input) {
       const auto time = fs::last_write_time(input);
       const fs::path other = input.parent_path() / ".copy";
       fs::copy_file(input, other);
       fs::last_write_time(other, time);
       fs::rename(other, input);
     },
     "skipped"},
};

TEST(BatchTruth, AResumeKeepsAnOutputOnlyForTheInputItConverted) {
  for (const ResumeCase& c : kResumeCases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    write_file(scratch / "in/nacl.cif", nacl());
    // An input an hour old, as the files of a collection are.
    set_modification_time(scratch / "in/nacl.cif", std::chrono::hours(-1));
    ASSERT_EQ(run_batch(scratch.path(), {"-q", "in"}).status, 0);
    c.change(scratch / "in/nacl.cif");

    ASSERT_EQ(run_batch(scratch.path(), {"-q", "--skip-existing", "in"}).status, 0);
    const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
    EXPECT_EQ(summary.row("in/nacl.cif").at("disposition"), c.disposition);
    EXPECT_EQ(read_file(scratch / "in/nacl.out"), single_output(scratch.path(), "in/nacl.cif"));
  }
}

}  // namespace
}  // namespace batch_test
