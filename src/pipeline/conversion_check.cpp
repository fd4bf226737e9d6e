/*
 * Checks one worker's conversions, file after file, in a single reused workspace. A check leaves
 * its verdict, its differences and a view of the bytes there, and the accessors and the fix read
 * them afterwards. each_structure must follow a check, since it splits the bytes and reuses the
 * document that check left; its verdicts go into its own list, so last_check still gives the whole
 * file's.
 */
#include "pipeline/conversion_check.hpp"

#include <algorithm>
#include <cstring>

#include "check/block_texts.hpp"
#include "check/check_conversion.hpp"
#include "check/full_reading.hpp"
#include "check/report.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"

namespace lf::batch {

struct ConversionCheck::Workspace {
  check::CheckWorkspace space;
  check::FileCheck result;
  // A view, not a copy: each_structure splits these bytes again after the check has returned.
  std::string_view bytes;
};

bool conversion_check_available() {
  return true;
}

ConversionCheck::ConversionCheck() : space_(std::make_unique<Workspace>()) {}

ConversionCheck::~ConversionCheck() = default;

const check::FileCheck& ConversionCheck::check(std::string_view bytes, const std::string& name,
                                               const RunRecord& record, const RunOutcome& run) {
  check::FileCheck& result = space_->result;
  space_->bytes = bytes;
  // The result is reused, so the previous file's verdict and differences are cleared before the
  // new comparison.
  result.verdict = check::Verdict::kAgrees;
  result.differences.clear();
  check::check_converted(bytes, name, record, run, space_->space, result);
  return result;
}

std::vector<StructureCheck> ConversionCheck::each_structure(const std::string& name,
                                                            RunRecord& record,
                                                            const AfterStructure& after,
                                                            bool keep_nearest) {
  std::vector<StructureCheck> checks;
  // Counts only blocks with atom sites: a file of three blocks, one of them with sites, returns no
  // structures here.
  if (space_->space.full.blocks_with_sites < 2) return checks;
  const std::vector<std::string_view> blocks = check::data_block_texts(space_->bytes);
  // Kept here: each structure's reading replaces the whole file's.
  const std::shared_ptr<const gemmi::cif::Document> document = space_->space.full.document;
  // When the texts match the document's blocks, text i is compared with block i of the kept
  // document; otherwise each text goes through the same check as a whole file.
  const bool read_already = check::texts_are_blocks_of(blocks, document.get());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::string_view text = blocks[i];
    NoTextSink discarded(keep_nearest);
    const RunOutcome run = convert_bytes(text, false, discarded, record);
    StructureCheck each{std::string(check::data_block_name(text)), {}};
    if (read_already)
      check::check_converted_block(text, document, i, record, run, space_->space, each.check);
    else
      check::check_converted(text, name, record, run, space_->space, each.check);
    // A block without atom sites (a block of publication details, say) is no structure.
    if (space_->space.full.no_sites) continue;
    // The next turn converts on the same record and workspace, so the callback must take what it
    // needs now.
    if (after) after(each, run);
    checks.push_back(std::move(each));
  }
  return checks;
}

const check::FileCheck& ConversionCheck::unreadable(const std::string& reason) {
  // Nothing of the previous file may be taken for this one's: not its verdict, not the block
  // it read, not its bytes.
  space_->bytes = {};
  space_->space.full.block_name.clear();
  check::declare_unreadable("the file cannot be read: " + reason, space_->result);
  return space_->result;
}

const check::FileCheck& ConversionCheck::not_whole(const HeldInput& held, std::size_t file_size) {
  if (held.read_error != 0)
    return unreadable(std::string("reading it failed: ") + std::strerror(held.read_error));
  if (!held.failure.empty()) return unreadable("reading it failed: " + held.failure);
  // With neither a read error nor a failure, size is the reason left. An unknown file_size is 0,
  // so with 5000 bytes held the message is given 5000.
  return unreadable(check::too_large(std::max(file_size, held.bytes.size())));
}

std::size_t ConversionCheck::largest_file() {
  return check::kLargestCheckedFile;
}

std::string ConversionCheck::column_text(const check::FileCheck& check) {
  return check::categories_text(check);
}

std::string_view ConversionCheck::bytes_checked() const {
  return space_->bytes;
}

std::string ConversionCheck::first_evidence() const {
  const std::vector<check::Difference>& differences = space_->result.differences;
  return differences.empty() ? std::string() : differences.front().evidence;
}

const check::FileCheck& ConversionCheck::last_check() const {
  return space_->result;
}

check::CheckWorkspace& ConversionCheck::workspace() {
  return space_->space;
}

}  // namespace lf::batch
