#include "core/text_in/held_input.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/text_in/read_interruption.hpp"

namespace lf {
namespace {

constexpr std::size_t kReadStep = std::size_t{1} << 16;

// A regular file that gave exactly the size it had when opened, asked for a byte more, is at its
// end: a file grown since gives that byte, one cut short gives fewer, so the read that would find
// nothing more need not be made. Whoever needs to know that the file did not change while it was
// read looks at it afterwards, as with a read to the end.
bool at_known_end(std::size_t used, std::size_t size_hint, std::size_t room) {
  return size_hint > 0 && used == size_hint && room > size_hint;
}

}  // namespace

void hold_input(int fd, std::size_t limit, std::size_t size_hint, HeldInput& held) {
  held.cut = false;
  held.read_error = 0;
  held.failure.clear();
  HeldBytes& bytes = held.bytes;
  bytes.clear();
  const std::size_t most = limit + 1;
  // One more byte than the file's size: the read that finds the end needs room to return 0.
  std::size_t room = std::min(most, size_hint > 0 ? size_hint + 1 : kReadStep);
  bytes.reserve(room);
  std::size_t used = 0;
  while (used < most) {
    if (used == room) {
      room = std::min(most, room * 2);
      bytes.reserve(room);
    }
    between_blocks();
    const ssize_t got = ::read(fd, bytes.room() + used, room - used);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) {
      after_interrupted_call();
      continue;
    }
    if (got < 0) {
      held.read_error = errno;
      break;
    }
    used += static_cast<std::size_t>(got);
    bytes.hold(used);
    if (at_known_end(used, size_hint, room)) break;
  }
  held.cut = used == most;
}

HeldSource::HeldSource(const HeldInput& held, int fd)
    : held_(held.bytes.view()),
      rest_(fd),
      cut_(held.cut),
      read_error_(held.read_error),
      failure_(held.failure) {}

std::size_t HeldSource::read(char* data, std::size_t size) {
  const std::size_t got = held_.read(data, size);
  if (got > 0) return got;
  if (cut_) return rest_.read(data, size);
  if (read_error_ != 0) throw InputReadFailure{read_error_};
  if (!failure_.empty()) throw InputReadFailure{0, failure_};
  return 0;
}

}  // namespace lf
