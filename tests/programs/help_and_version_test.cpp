// Every built program answers --help with its usage and --version with its version line, on
// standard output with exit status 0, needing no file argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/basics/version.hpp"
#include "support/program_run.hpp"

namespace {

// Each program in the build becomes one parameter of the tests below: built_programs lists its
// name, path and expected version line, and run_program starts it with a single argument. Both
// tests then compare exit status, standard output and standard error, so adding an entry to the
// list is enough to cover another program.
struct Program {
  std::string name;
  std::string path;
  std::string version_line;  // what --version writes, its line end included
};

std::string project_version() {
  return std::string(lf::kProjectVersion);
}

// The programs this build made; a companion whose packages were missing is not among them.
std::vector<Program> built_programs() {
  // The converter is listed unconditionally; each companion joins only when the build defines the
  // macro holding its path, so no test is registered for a program that was not built.
  std::vector<Program> programs = {
      {"latticefiller", LATTICEFILLER_PROGRAM,
       "latticefiller vers 220221, project version " + project_version() + "\n"},
  };
#ifdef LATTICEFILLER_BATCH_PROGRAM
  programs.push_back({"latticefiller-batch", LATTICEFILLER_BATCH_PROGRAM,
                      "latticefiller-batch, project version " + project_version() +
                          " (latticefiller vers 220221)\n"});
#endif
#ifdef LATTICEFILLER_CHECK_PROGRAM
  programs.push_back({"latticefiller-check", LATTICEFILLER_CHECK_PROGRAM,
                      "latticefiller-check, project version " + project_version() + "\n"});
#endif
#ifdef LATTICEFILLER_NORMALIZE_PROGRAM
  programs.push_back({"latticefiller-normalize", LATTICEFILLER_NORMALIZE_PROGRAM,
                      "latticefiller-normalize, project version " + project_version() + "\n"});
#endif
  return programs;
}

program_run::RunResult run_program(const Program& program, const std::string& argument) {
  // Started in the root folder, so the answer cannot come from files lying where the tests were
  // launched.
  return program_run::run({program.path, argument}, {.directory = "/"});
}

class EveryProgram : public testing::TestWithParam<Program> {};

TEST_P(EveryProgram, WritesItsVersion) {
  const program_run::RunResult ran = run_program(GetParam(), "--version");
  EXPECT_EQ(ran.status, 0);
  // Compared whole, so extra text or a lost line end fails too.
  EXPECT_EQ(ran.standard_output, GetParam().version_line);
  EXPECT_EQ(ran.standard_error, "");
}

TEST_P(EveryProgram, WritesItsUsage) {
  const program_run::RunResult ran = run_program(GetParam(), "--help");
  EXPECT_EQ(ran.status, 0);
  EXPECT_NE(ran.standard_output.find("Usage: " + GetParam().name), std::string::npos)
      << ran.standard_output;
  EXPECT_EQ(ran.standard_output.back(), '\n');
  EXPECT_EQ(ran.standard_error, "");
}

INSTANTIATE_TEST_SUITE_P(Built, EveryProgram, testing::ValuesIn(built_programs()),
                         [](const testing::TestParamInfo<Program>& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, and the names must differ: latticefiller-batch
                           // becomes latticefiller_batch.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
