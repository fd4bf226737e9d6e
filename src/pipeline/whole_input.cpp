/*
 * Reads an opened input to its end, unpacks it when its name calls for that, and reports the first
 * problem as one Failure.
 */
#include "pipeline/whole_input.hpp"

#include <cstring>

#include "files/gzip_text.hpp"
#include "pipeline/compressed_input.hpp"

namespace lf::batch {
namespace {

// Reading after the opening failed, or the compressed text within was damaged.
constexpr const char* kCannotBeRead = "cannot be read: ";

}  // namespace

std::optional<Failure> hold_whole_input(const OpenedInput& input, const std::string& name,
                                        HeldInput& held) {
  // An opening failure keeps its own wording, without the prefix used below.
  if (input.failure) return input.failure;
  const std::size_t size_hint =
      S_ISREG(input.about.st_mode) ? static_cast<std::size_t>(input.about.st_size) : 0;
  hold_input(input.file.fd(), kNoInputLimit, size_hint, held);
  if (files::is_gzip_name(name)) hold_compressed_text(held);
  // A system error takes precedence and keeps its number; a failure known only by its text gets 0.
  if (held.read_error != 0)
    return Failure{kCannotBeRead + std::string(std::strerror(held.read_error)), held.read_error};
  if (!held.failure.empty()) return Failure{kCannotBeRead + held.failure, 0};
  return std::nullopt;
}

std::optional<Failure> read_whole_input(const std::string& path, HeldInput& held) {
  // The temporary input lives until the call returns, so it outlasts the reading.
  return hold_whole_input(open_named_input(path), path, held);
}

}  // namespace lf::batch
