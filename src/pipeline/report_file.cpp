/*
 * Checks what stands at the report's path and, if that may be replaced, writes the page through an
 * OutputFile. An empty text from report_refusal means that the path may be written. write_report
 * makes that check itself, so a caller's earlier check only serves to give the answer sooner.
 */
#include "pipeline/report_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/basics/owned_descriptor.hpp"
#include "core/text_out/writer.hpp"
#include "pipeline/output_file.hpp"

namespace lf::batch {
namespace {

// Whether the regular file at `path` begins as a report page; it is opened without following
// a link.
bool is_report_page(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer if a FIFO stands at the path.
  const OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.fd() < 0) return false;
  struct stat about;
  // The type is taken from the open descriptor, so it is that of the very file read below.
  if (::fstat(file.fd(), &about) != 0 || !S_ISREG(about.st_mode)) return false;
  std::string start(picture::kReportPageStart.size(), '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked, so it repeats until the start is full or the file
  // ends; a file shorter than the start is no report page.
  while (got < start.size()) {
    const ssize_t n = ::read(file.fd(), start.data() + got, start.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got == start.size() && start == picture::kReportPageStart;
}

}  // namespace

std::string report_refusal(const std::string& path) {
  struct stat about;
  // lstat looks at the link itself; stat would report what it points to and the link would go
  // unnoticed.
  if (::lstat(path.c_str(), &about) != 0)
    return {};  // nothing there (or not reachable: the
                // temporary's creation says why)
  const std::string not_written = "Report '" + path + "' ";
  if (S_ISLNK(about.st_mode)) return not_written + "is a symbolic link; not written";
  if (S_ISDIR(about.st_mode)) return not_written + "is a folder; not written";
  if (!is_report_page(path))
    return not_written + "exists and is not a latticefiller report; not written";
  return {};
}

bool write_report(const std::string& path, const picture::ReportPage& page, std::string& problem) {
  problem = report_refusal(path);
  if (!problem.empty()) return false;
  OutputFolders folders(std::nullopt);
  OutputFile file;
  if (!file.reach(path, folders, problem) || !file.open(problem)) return false;
  {
    // The scope ends the writer's life before the commit, so it cannot touch the sink after the
    // rename.
    auto block = std::make_unique<OutputBlock>();
    BufferedWriter out(file.sink(), *block);
    page.write(out);
  }
  return file.commit(problem);
}

}  // namespace lf::batch
