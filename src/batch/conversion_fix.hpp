#pragma once
// --fix: a file whose conversion differs from the full reading of it is converted instead from
// the plain form latticefiller-normalize writes of its structure. Where gemmi's headers were
// not found the batch is built without it and refuses --fix.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/conversion_state.hpp"

namespace lf::batch {

// Whether this build can fix conversions.
bool conversion_fix_available();

struct FixAttempt {
  bool fixable = false;
  std::string text;  // the normalized text, its first line the batch's marker
  std::vector<std::string> warnings;
  std::string reason;  // why the file cannot be fixed
};

// One worker's fixes, with a full reading kept from file to file.
class ConversionFix {
 public:
  ConversionFix();
  ~ConversionFix();
  ConversionFix(const ConversionFix&) = delete;
  ConversionFix& operator=(const ConversionFix&) = delete;

  // The normalized text of the data block `block` (empty: the file's only structure) of the
  // file `bytes`. It is fixable only when its own conversion, made on `record`, runs to its
  // end and agrees with its full reading.
  FixAttempt attempt(std::string_view bytes, const std::string& block, ConversionState& record);

 private:
  struct Workspace;
  std::unique_ptr<Workspace> space_;
};

}  // namespace lf::batch
