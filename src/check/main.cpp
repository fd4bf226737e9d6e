// latticefiller-check: says, for each CIF file, whether the structure the converter builds is the
// one a full CIF reading of the file gives, and if not, how they differ.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "check/check_conversion.hpp"
#include "check/report.hpp"

namespace {

constexpr int kAllAgree = 0;
constexpr int kSomeDiffer = 1;
constexpr int kSomeUnreadable = 2;  // also for a wrong command line

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Compares the structure latticefiller builds from each CIF file with a full CIF reading of "
      "the file. Exit status: 0 all agree, 1 some differ, 2 a file neither reader can read.",
      "latticefiller-check"};
  std::vector<std::string> files;
  bool table = false;
  app.add_flag("--tsv", table,
               "one tab-separated row per difference: file, category, number, converter's value, "
               "full reading's value");
  app.add_option("files", files, "CIF files to check")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : kSomeUnreadable;
  }

  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  int status = kAllAgree;
  if (table) lf::check::write_table_header(std::cout);
  for (const std::string& file : files) {
    lf::check::check_file(file, space, check);
    if (table)
      lf::check::write_table_rows(std::cout, file, check);
    else
      lf::check::write_lines(std::cout, file, check);
    if (check.verdict == lf::check::Verdict::kUnreadable)
      status = kSomeUnreadable;
    else if (check.verdict == lf::check::Verdict::kDiffers && status == kAllAgree)
      status = kSomeDiffer;
  }
  std::cout.flush();
  return std::cout ? status : kSomeUnreadable;
}
