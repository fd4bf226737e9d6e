#pragma once
// The check of each conversion against a full CIF reading of its file, for the summary's
// check column. Where gemmi's headers were not found the batch is built without it and
// refuses --check.
#include <memory>
#include <string>
#include <string_view>

#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"

namespace lf::check {
struct CheckWorkspace;
struct FileCheck;
}  // namespace lf::check

namespace lf::batch {

// Whether this build can check conversions.
bool conversion_check_available();

// One worker's checks: the file's bytes and the full reading are kept from file to file.
class ConversionCheck {
 public:
  ConversionCheck();
  ~ConversionCheck();
  ConversionCheck(const ConversionCheck&) = delete;
  ConversionCheck& operator=(const ConversionCheck&) = delete;

  // "agrees", or the categories, separated by commas, in which the conversion of the file at
  // `path` (left on `record`, ended with `run`) differs from the full reading of the file.
  std::string check(const std::string& path, const RunRecord& record, const RunOutcome& run);

  // The bytes the last check read; empty when the file could not be read.
  std::string_view bytes_checked() const;
  // The evidence of the last check's first difference; empty when it agrees.
  std::string first_evidence() const;

  // The last check and the workspace holding its full reading, for --fix to decide on. Defined
  // only in a build with the check (the stand-in's batch refuses --fix).
  const check::FileCheck& last_check() const;
  check::CheckWorkspace& workspace();

 private:
  struct Workspace;
  std::unique_ptr<Workspace> space_;
};

}  // namespace lf::batch
