// latticefiller-normalize: rewrites the structures of CIF files into the plain form that
// latticefiller reads as their authors meant.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "core/basics/version.hpp"
#include "pipeline/normalize_run.hpp"

int main(int argc, char** argv) {
  CLI::App app{
      "Rewrites each structure of a CIF file into the plain form latticefiller reads as the "
      "authors meant. Exit status: 0 all written, 1 some refused, 2 none written.",
      "latticefiller-normalize"};
  lf::normalize::RunSettings settings;
  app.add_option("--block", settings.block, "the data block to normalize");
  app.add_option("--out", settings.out_folder,
                 "folder to write NAME.BLOCK.cif into, one file per structure");
  app.set_version_flag(
      "--version", "latticefiller-normalize, project version " + std::string(lf::kProjectVersion));
  // --help and --version are answered before the files are asked for.
  app.add_option("files", settings.files, "CIF files")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : lf::normalize::kNoneWritten;
  }
  return lf::normalize::run_normalize(settings, std::cout, std::cerr);
}
