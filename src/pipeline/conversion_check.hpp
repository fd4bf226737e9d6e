#pragma once
// The check of each conversion against a full CIF reading of the bytes it converted, for the
// summary's check column and the fix. Where gemmi's headers were not found the batch is built
// without it and refuses --check.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/difference.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "core/text_in/held_input.hpp"

namespace lf::check {
struct CheckWorkspace;
}  // namespace lf::check

namespace lf::batch {

// One structure of a file of several, checked on its own text.
struct StructureCheck {
  std::string block;
  check::FileCheck check;
};

// Called after the check of each structure of a file of several, while the record and the
// workspace hold its conversion and full reading.
using AfterStructure = std::function<void(const StructureCheck&, const RunOutcome&)>;

// Whether this build can check conversions.
bool conversion_check_available();

// One worker's checks: the full reading is kept from file to file.
class ConversionCheck {
 public:
  ConversionCheck();
  ~ConversionCheck();
  ConversionCheck(const ConversionCheck&) = delete;
  ConversionCheck& operator=(const ConversionCheck&) = delete;

  // Compares the conversion of `bytes` (left on `record`, ended with `run`) with the full
  // reading of the same bytes; the full reader's messages name the file `name`. The bytes must
  // stay as they are until the next check: the fix reads them.
  const check::FileCheck& check(std::string_view bytes, const std::string& name,
                                const RunRecord& record, const RunOutcome& run);
  // After a check of a file holding several structures: each of them converted on `record` and
  // checked on its own text (the lines of its data block, as a file holding it alone would be),
  // in file order; none for a file of one structure. The full reader's messages name the file
  // `name`. The record and the workspace then hold the last structure's conversion and reading;
  // without `keep_nearest` the record's nearest distances are not measured.
  std::vector<StructureCheck> each_structure(const std::string& name, RunRecord& record,
                                             const AfterStructure& after = {},
                                             bool keep_nearest = true);
  // The file cannot be taken, for `reason` (why it cannot be opened): nothing of it is checked.
  const check::FileCheck& unreadable(const std::string& reason);
  // The file's bytes `held` are not the whole file (of `file_size` bytes where it is known,
  // else 0): its read failed, or it is larger than the check reads.
  const check::FileCheck& not_whole(const HeldInput& held, std::size_t file_size);

  // The most bytes a check reads; a longer file is not whole.
  static std::size_t largest_file();

  // "agrees", or the categories in which `check` differs, separated by commas: the summary's
  // check column.
  static std::string column_text(const check::FileCheck& check);
  // The column text of a conversion that agrees.
  static std::string agreeing_column() { return column_text(check::FileCheck()); }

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
