// Converts every published CIF file of the collection in tests/data/real (where each comes from
// is in its PROVENANCE file) and checks what must hold for any
// input: the run ends in one of the known ways, and a complete run's closing section is whole
// (as many "ck_c" lines and coordinate lines as the count line says, each atom line 91 columns).
// Every file's output bytes are also pinned: the digests of what a reviewed build printed
// (expected_digests.txt, recorded by record_digests.py) must come out again, plain and traced.
// Those digests are a regression pin, not a worked-out expectation: the expectations worked out
// from the rules are the fixture cases'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion/latticefiller.hpp"
#include "core/run/run_end.hpp"
#include "support/cif_files.hpp"
#include "support/run_without_text.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = LATTICEFILLER_REAL_FILES_DIR;
const fs::path kDigests = LATTICEFILLER_CORPUS_DIGESTS;

std::vector<std::string> corpus_files() {
  std::vector<std::string> names = lf::testing_files::cif_file_names(kCorpus);
  // One placeholder keeps the suite instantiated when the collection is absent; it fails.
  if (names.empty()) names.push_back("");
  return names;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool is_known_stop(const std::string& standard_error) {
  for (const char* text :
       {"no ABC", "symmetry op xyz", "too many atoms", "too many symmetry operations"})
    if (standard_error == std::string("STOP ") + text + "\n") return true;
  return false;
}

// `text` is `prefix`, a middle part and `suffix`; the middle part is returned through `middle`.
bool framed(std::string_view text, std::string_view prefix, std::string_view suffix,
            std::string_view& middle) {
  if (text.size() < prefix.size() + suffix.size()) return false;
  if (!text.starts_with(prefix) || !text.ends_with(suffix)) return false;
  middle = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  return true;
}

bool is_number(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool is_known_runtime_error(const std::string& standard_error) {
  std::string_view middle;
  return standard_error == "End of file\n" ||
         (framed(standard_error, "Bad real number in item ", " of list input\n", middle) &&
          is_number(middle)) ||
         (framed(standard_error, "Invalid string input in item ", "\n", middle) &&
          is_number(middle)) ||
         framed(standard_error, "File '", "' does not exist\n", middle) ||
         framed(standard_error, "Permission denied trying to open file '", "'\n", middle) ||
         framed(standard_error, "'", "' is a directory\n", middle);
}

int field(const std::string& line, std::size_t first, std::size_t width) {
  return std::stoi(line.substr(first - 1, width));
}

// The closing section of a run whose last line is "$end", read back to the "ck_c" lines.
void check_complete_run(const std::vector<std::string>& lines) {
  ASSERT_EQ(lines.back().size(), 94u) << "end line: " << lines.back();

  const auto coordinates = std::find(lines.rbegin(), lines.rend(), "$coordinates");
  ASSERT_NE(coordinates, lines.rend()) << "no $coordinates line";
  const std::size_t coordinates_at = static_cast<std::size_t>(lines.rend() - coordinates) - 1;
  const std::size_t atom_lines = lines.size() - 1 - (coordinates_at + 1);

  ASSERT_GE(coordinates_at, 9u);  // room for the lines read back from it
  std::size_t at = coordinates_at - 4;
  ASSERT_EQ(lines[at], "$cell vectors");
  for (std::size_t v = 1; v <= 3; ++v) EXPECT_EQ(lines[at + v].size(), 70u) << lines[at + v];
  if (lines[at - 1] == "$title Warning fractional site occupation") --at;
  ASSERT_TRUE(lines[at - 1] == "$allface" || lines[at - 1] == "$allbonds") << lines[at - 1];
  ASSERT_EQ(lines[at - 2], "");
  const std::string& count_line = lines[at - 3];
  ASSERT_EQ(count_line.size(), 19u) << count_line;
  ASSERT_EQ(count_line.substr(5), " atoms in cell");
  const int natoms = field(count_line, 1, 5);
  const std::size_t count_at = at - 3;

  // The "ck_c" lines stand together directly in front of the count line.
  std::size_t first_ck_c = count_at;
  while (first_ck_c > 0 && lines[first_ck_c - 1].size() == 53 &&
         lines[first_ck_c - 1].ends_with("  ck_c"))
    --first_ck_c;
  ASSERT_GE(first_ck_c, 1u);
  EXPECT_EQ(lines[first_ck_c - 1], "all fractional coordinates constructed:");
  const std::size_t ck_c_lines = count_at - first_ck_c;

  EXPECT_EQ(ck_c_lines, static_cast<std::size_t>(natoms)) << "ck_c lines against the count line";
  EXPECT_EQ(atom_lines, static_cast<std::size_t>(natoms)) << "atom lines against the count line";

  const std::size_t both = std::min({ck_c_lines, atom_lines});
  for (std::size_t i = 0; i < both; ++i) {
    const std::string& ck_c = lines[first_ck_c + i];
    const std::string& atom = lines[coordinates_at + 1 + i];
    const int n = static_cast<int>(i) + 1;
    ASSERT_EQ(atom.size(), 91u) << "atom line " << n << ": " << atom;
    EXPECT_EQ(field(ck_c, 36, 6), n) << ck_c;
    if (n <= 9999) {  // 10000 does not fit its four columns
      EXPECT_EQ(field(atom, 74, 4), n) << atom;
    }
    EXPECT_EQ(atom.substr(0, 2), ck_c.substr(0, 2)) << "atom " << n << " changed its symbol";
  }
}

class CorpusFile : public testing::TestWithParam<std::string> {};

TEST_P(CorpusFile, EndsInAKnownWayWithAWholeClosingSection) {
  ASSERT_FALSE(GetParam().empty()) << "no CIF files in " << kCorpus
                                   << ": the collection of real files is part of the repository";
  // The whole path is given, as a user would give it, however long it is.
  const std::string path = (kCorpus / GetParam()).string();
  ASSERT_TRUE(fs::is_regular_file(path)) << path << " is gone";
  const std::string_view arguments[] = {path};
  lf::StringSink standard_output;
  const lf::RunOutcome outcome = lf::convert(arguments, standard_output);
  const std::string& out = standard_output.text;
  const std::string& err = outcome.standard_error;

  if (outcome.ending == lf::Ending::kFailed) {
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_TRUE(is_known_runtime_error(err)) << "standard error: " << err;
    return;
  }
  ASSERT_EQ(outcome.exit_status, 0) << "standard error: " << err;
  ASSERT_FALSE(out.empty());
  ASSERT_EQ(out.back(), '\n') << "standard output does not end with a whole line";
  const std::vector<std::string> lines = split_lines(out);
  EXPECT_EQ(lines.front(), lf::kBanner);

  switch (outcome.ending) {
    case lf::Ending::kStopped:
      EXPECT_TRUE(is_known_stop(err)) << "standard error: " << err;
      return;
    case lf::Ending::kNoStructure:
      EXPECT_EQ(err, "");
      EXPECT_EQ(lines.back(), "no _cell_length_a found");
      return;
    case lf::Ending::kComplete:
      EXPECT_EQ(err, "");
      ASSERT_TRUE(lines.back().starts_with("$end   "))
          << "exit status 0, nothing on standard error, last line: " << lines.back();
      check_complete_run(lines);
      return;
    case lf::Ending::kFailed:
      break;
  }
}

// The 64-bit FNV-1a digest, as record_digests.py computes it.
std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

std::string digest_line(const std::string& name, const char* mode, const lf::RunOutcome& outcome,
                        const std::string& out) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %s %d %zu %016llx %zu %016llx", name.c_str(), mode,
                outcome.exit_status, out.size(), static_cast<unsigned long long>(fnv1a64(out)),
                outcome.standard_error.size(),
                static_cast<unsigned long long>(fnv1a64(outcome.standard_error)));
  return text;
}

// The recorded lines, by file name and mode ("name mode").
const std::map<std::string, std::string>& recorded_digests() {
  static const std::map<std::string, std::string> digests = [] {
    std::map<std::string, std::string> lines;
    std::ifstream file(kDigests);
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string name, mode;
      fields >> name >> mode;
      lines[name + " " + mode] = line;
    }
    return lines;
  }();
  return digests;
}

// A suite of its own, so that each file's two tests keep apart in a test log.
class CorpusBytes : public testing::TestWithParam<std::string> {};

TEST_P(CorpusBytes, PrintsTheBytesTheReviewedBuildPrinted) {
  ASSERT_FALSE(GetParam().empty()) << "no CIF files in " << kCorpus;
  const std::string path = (kCorpus / GetParam()).string();
  for (const char* mode : {"plain", "trace"}) {
    const bool trace = std::string_view(mode) == "trace";
    const std::string_view plain_arguments[] = {path};
    const std::string_view trace_arguments[] = {path, "-c"};
    lf::StringSink standard_output;
    const lf::RunOutcome outcome = trace ? lf::convert(trace_arguments, standard_output)
                                         : lf::convert(plain_arguments, standard_output);
    const auto recorded = recorded_digests().find(GetParam() + " " + mode);
    ASSERT_NE(recorded, recorded_digests().end())
        << "no recorded digest for " << GetParam() << " (" << mode << ") in " << kDigests
        << ": record them with tests/corpus/record_digests.py";
    EXPECT_EQ(digest_line(GetParam(), mode, outcome, standard_output.text), recorded->second)
        << "the output of " << GetParam() << " (" << mode << ") changed";
  }
}

TEST(CorpusDigests, EveryRecordedFileIsInTheCollection) {
  const auto names = lf::testing_files::cif_file_names(kCorpus);
  ASSERT_FALSE(recorded_digests().empty()) << kDigests << " is missing or empty";
  for (const auto& [key, line] : recorded_digests()) {
    const std::string name = key.substr(0, key.find(' '));
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name))
        << name << " has a recorded digest but is not in " << kCorpus;
  }
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.empty() ? "absent" : info.param;
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

// The check converts every file without rendering its text; it must end as the written run does.
TEST_P(CorpusFile, SameRecordWhenNoTextIsWanted) {
  std::ifstream file(kCorpus / GetParam(), std::ios::binary);
  ASSERT_TRUE(file) << GetParam() << " is gone";
  const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (bool trace : {false, true}) lf::testing_runs::expect_same_run_without_text(input, trace);
}

INSTANTIATE_TEST_SUITE_P(Published, CorpusFile, testing::ValuesIn(corpus_files()), test_name);
INSTANTIATE_TEST_SUITE_P(Published, CorpusBytes, testing::ValuesIn(corpus_files()), test_name);

}  // namespace
