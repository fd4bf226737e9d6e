#pragma once
// What a batch is asked to do, as the command line gives it.
#include <optional>
#include <string>
#include <vector>

#include "pipeline/shard.hpp"

namespace lf::batch {

struct BatchSettings {
  std::vector<std::string> paths;        // files, or folders searched for *.cif
  std::optional<std::string> list_file;  // one path a line; "-" is standard input
  std::optional<std::string> out_dir;    // outputs mirrored under it instead of beside inputs
  std::optional<std::string> summary_path;
  std::optional<std::string> report_path;  // a report page of every input, written at the end
  bool trace = false;
  bool skip_existing = false;
  bool force = false;         // write over existing files that are not outputs of latticefiller
  bool follow_links = false;  // follow links to folders found in the search
  bool quiet = false;
  bool check = false;  // each conversion checked against a full CIF reading of its file
  bool fix = false;    // a conversion that differs made again from the file's normalized text
  unsigned threads = 1;
  Shard shard;
};

}  // namespace lf::batch
