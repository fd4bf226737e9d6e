#pragma once
// The one way a whole input is read into memory: every program that needs the bytes of a file
// for more than its conversion (the check, the fix, the batch, the Python module) reads it once
// through this, and converts, checks and fixes what it holds. Memory stays bounded: at most a
// fixed number of bytes is held, and a conversion of a longer input reads the rest from the
// descriptor as the converter always does.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "core/text_in/held_bytes.hpp"
#include "core/text_in/line_reader.hpp"

namespace lf {

// What one read of an input to its end left in memory.
struct HeldInput {
  HeldBytes bytes;     // the input, or its first `limit` + 1 bytes when it is longer
  bool cut = false;    // longer than the limit: the rest is still to be read from the descriptor
  int read_error = 0;  // the system's error number of a read that failed after `bytes`; 0 if none
  // Why the input's text ends after `bytes` though the input goes on, in words (a compressed
  // input whose data is damaged); empty if nothing went wrong.
  std::string failure;
  // Whether `bytes` are the whole input.
  bool whole() const { return !cut && read_error == 0 && failure.empty(); }
};

// A limit that holds any input whole, for a caller that needs all of it (the normalizer).
inline constexpr std::size_t kNoInputLimit = std::numeric_limits<std::size_t>::max() / 4;

// Reads the open descriptor `fd` to its end into `held` (its room is reused from input to
// input), holding at most `limit` + 1 bytes, so that a longer input shows as one. `size_hint`
// (a regular file's size where it is known, else 0) saves reads: a file that gives exactly that
// many bytes is taken as ended without a read that finds nothing more. Interrupted reads are
// retried.
void hold_input(int fd, std::size_t limit, std::size_t size_hint, HeldInput& held);

// The bytes of a held input as the conversion reads them: the held bytes, then the rest of an
// input that was cut from `fd`, or the read failure that ended them, thrown where it happened.
class HeldSource final : public ByteSource {
 public:
  HeldSource(const HeldInput& held, int fd);
  std::size_t read(char* data, std::size_t size) override;
  // The held bytes, split where they lie; what follows them is read.
  std::string_view lend() override { return held_.lend(); }

 private:
  MemorySource held_;
  FdSource rest_;
  bool cut_;
  int read_error_;
  std::string_view failure_;
};

}  // namespace lf
