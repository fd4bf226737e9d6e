// The floor a conversion is measured against: a static program that reads the same input files
// whole and writes as many bytes to standard output as the conversion does, and does nothing
// else. Its instructions are what reading and writing those bytes cost at the least.
//
//   floor_process BYTES FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

char block[1 << 16];

bool read_whole(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  ssize_t got = 0;
  while ((got = read(fd, block, sizeof block)) > 0) {
  }
  close(fd);
  return got == 0;
}

// The bytes written are the block's zeros: filling it would be work the floor does not need.
bool write_bytes(unsigned long long count) {
  while (count > 0) {
    const auto size = count < sizeof block ? static_cast<std::size_t>(count) : sizeof block;
    const ssize_t done = write(STDOUT_FILENO, block, size);
    if (done <= 0) return false;
    count -= static_cast<unsigned long long>(done);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (int i = 2; i < argc; ++i)
    if (!read_whole(argv[i])) return 1;
  return write_bytes(std::strtoull(argv[1], nullptr, 10)) ? 0 : 1;
}
