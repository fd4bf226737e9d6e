#include "pipeline/normalized_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/basics/owned_descriptor.hpp"
#include "pipeline/existing_file.hpp"
#include "pipeline/output_file.hpp"

namespace lf::batch {
namespace {

enum class Standing { kNothing, kOurs, kForeign, kUnreadable };

// What stands at the name: a link, even a dangling one, a folder or a device is foreign; one that
// cannot be opened or read is unreadable, `error` saying why.
Standing standing_at(int folder, const std::string& name, int& error) {
  const OwnedDescriptor file(open_existing(folder, name));
  error = file.fd() < 0 ? errno : 0;
  if (file.fd() < 0) {
    if (nothing_there(error)) return Standing::kNothing;
    return link_there(error) ? Standing::kForeign : Standing::kUnreadable;
  }
  struct stat st;
  if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return Standing::kForeign;
  std::string first(kNormalizedMarker.size() + 1, '\0');
  switch (read_at(file.fd(), first.data(), first.size(), 0)) {
    case ReadAt::kFailed:
      error = errno;
      return Standing::kUnreadable;
    case ReadAt::kShort:
      return Standing::kForeign;
    case ReadAt::kWhole:
      break;
  }
  return first == std::string(kNormalizedMarker) + '\n' ? Standing::kOurs : Standing::kForeign;
}

// Whether what stands at the name of the normalized file `path` may be replaced; if not,
// `problem` says why.
bool may_replace(const files::Folder& folder, const std::string& path, bool force,
                 const FileIdentities& inputs, std::string& problem) {
  const std::string name = files::last_part(path);
  int unreadable = 0;
  const Standing standing = standing_at(folder.fd(), name, unreadable);
  if (standing == Standing::kUnreadable && !force) {
    problem = cannot_write(path, unreadable);
    return false;
  }
  if (standing == Standing::kNothing) return true;
  // Whatever stands there, it may lead to an input, which is never written over.
  struct stat st;
  if (::fstatat(folder.fd(), name.c_str(), &st, 0) == 0 &&
      inputs.contains({st.st_dev, st.st_ino})) {
    problem = "Normalized file '" + path + "' is an input; not written";
    return false;
  }
  if (standing == Standing::kForeign && !force) {
    problem = "'" + path + "' exists and is not a normalized file of latticefiller-batch; " +
              "not written";
    return false;
  }
  return true;
}

}  // namespace

std::string normalized_path(const std::string& output) {
  constexpr std::string_view kOut = ".out";
  std::string path = output;
  if (path.ends_with(kOut)) path.resize(path.size() - kOut.size());
  return path + ".normalized.cif";
}

bool write_normalized(const files::Folder& folder, const std::string& path, std::string_view text,
                      bool force, const FileIdentities& inputs, std::string& problem) {
  const std::string name = files::last_part(path);
  // Written first and placed only where nothing stands: what stands there is looked at only
  // when something does.
  files::WholeFile file;
  int error = file.create(folder, name);
  if (error == 0) {
    file.sink().write(text.data(), text.size());
    error = file.commit(files::Placing::kKeepExisting);
  }
  if (error != 0 && !may_replace(folder, path, force, inputs, problem)) return false;
  if (error == EEXIST) error = file.commit(files::Placing::kReplace);
  if (error == 0) return true;
  problem = cannot_write(path, error);
  return false;
}

}  // namespace lf::batch
