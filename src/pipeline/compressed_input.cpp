#include "pipeline/compressed_input.hpp"

#include <string>

#include "files/gzip_text.hpp"

namespace lf::batch {

void hold_compressed_text(HeldInput& held, std::size_t limit) {
  if (held.read_error != 0) {
    // Reading failed: that is the input's failure, before any of its text.
    held.bytes.clear();
    return;
  }
  if (held.cut) {
    held.cut = false;
    held.bytes.clear();
    held.failure = "the compressed file is too large to be read into memory whole";
    return;
  }
  std::string text;
  if (auto failure = files::inflate_gzip(held.bytes, limit, text)) {
    // None of a damaged file's text is taken: a run that stops reading early would otherwise
    // complete on it as if it were whole.
    held.failure = *failure;
    text.clear();
  }
  held.bytes.assign(text);
}

}  // namespace lf::batch
