#include "files/temporary_name.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>

namespace lf::files {
namespace {

constexpr std::string_view kPrefix = ".lf-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kHostDigits = 8;
constexpr std::size_t kRandomDigits = 16;

std::string hex(std::uint64_t value, std::size_t digits) {
  std::string text(digits, '0');
  for (std::size_t i = digits; i-- > 0; value >>= 4) text[i] = "0123456789abcdef"[value & 15];
  return text;
}

// FNV-1a of the host's name: the same on every run on this host.
const std::string& host_tag() {
  static const std::string tag = [] {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    std::uint32_t hash = 2166136261u;
    for (const char* c = name; *c != '\0'; ++c)
      hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return hex(hash, kHostDigits);
  }();
  return tag;
}

std::uint64_t random_bits() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) == sizeof bits) return bits;
  // Without the system's source (a very old kernel): the standard library's.
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

bool all_hex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return !text.empty();
}

bool process_is_gone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// What the names of one process share: its id and a random part drawn from the system once,
// stepped by an odd constant for each name, so that no two names of the process are the same and
// a batch asks the system for neither once a file. (The exclusive open of a name settles any
// clash with another process's.) A child made by fork takes its own id and draws again.
class NameParts {
 public:
  static NameParts& of_this_process() {
    static NameParts parts;
    return parts;
  }
  pid_t pid() const { return pid_.load(std::memory_order_relaxed); }
  std::uint64_t next_random() {
    return drawn_.load(std::memory_order_relaxed) +
           count_.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ULL;
  }

 private:
  NameParts() {
    start_over();
    ::pthread_atfork(nullptr, nullptr, [] { of_this_process().start_over(); });
  }
  void start_over() {
    pid_.store(::getpid(), std::memory_order_relaxed);
    drawn_.store(random_bits(), std::memory_order_relaxed);
    count_.store(0, std::memory_order_relaxed);
  }

  std::atomic<pid_t> pid_{0};
  std::atomic<std::uint64_t> drawn_{0};
  std::atomic<std::uint64_t> count_{0};
};

}  // namespace

std::string new_temporary_name() {
  NameParts& parts = NameParts::of_this_process();
  return std::string(kPrefix) + host_tag() + "-" + std::to_string(parts.pid()) + "-" +
         hex(parts.next_random(), kRandomDigits) + std::string(kSuffix);
}

std::optional<TemporaryOwner> temporary_owner(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return {};
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  // HOST-PID-RANDOM
  const std::size_t first = name.find('-');
  const std::size_t last = name.rfind('-');
  if (first != kHostDigits || last == first) return {};
  const std::string_view host = name.substr(0, first);
  const std::string_view pid_text = name.substr(first + 1, last - first - 1);
  const std::string_view random = name.substr(last + 1);
  if (!all_hex(host) || random.size() != kRandomDigits || !all_hex(random)) return {};
  pid_t pid = 0;
  auto [end, error] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
  if (error != std::errc() || end != pid_text.data() + pid_text.size() || pid <= 0) return {};
  return TemporaryOwner{std::string(host), pid};
}

void remove_leftover_temporaries(int folder) {
  // The listing reads through a descriptor of its own, so that the caller's stays as it was.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<TemporaryOwner> owner = temporary_owner(entry->d_name);
    if (!owner || owner->host != host_tag() || !process_is_gone(owner->pid)) continue;
    // Whatever stands at such a name is removed as a name: a link goes, never what it leads to.
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

void LeftoverSweep::sweep_once(int folder) {
  struct stat about;
  if (::fstat(folder, &about) != 0) return;
  {
    std::lock_guard lock(mutex_);
    if (!swept_.insert({about.st_dev, about.st_ino}).second) return;
  }
  remove_leftover_temporaries(folder);
}

}  // namespace lf::files
