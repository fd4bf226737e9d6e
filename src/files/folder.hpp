#pragma once
// Folders held open by a descriptor, so that every file made in one is made in that folder and
// no other, whatever is renamed or linked along its path meanwhile.
#include <string>
#include <string_view>

namespace lf::files {

// An open folder, closed when its owner goes. It can be moved, not copied.
class Folder {
 public:
  Folder() = default;
  explicit Folder(int fd) : fd_(fd) {}
  Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The folder `path` as named, its links followed as the system follows them: the folders a user
// names are theirs to choose. Not open on failure, with the system's reason in errno.
Folder open_folder(const std::string& path);

// The folder `relative` beneath `base`, opened part by part without following any symbolic
// link, so that nothing opened through it lies outside `base`; with `make`, the parts that are
// missing are made. Not open on failure, and `problem` says which part and why, naming it by
// its path from `base_name`, the name `base` was opened by.
Folder open_beneath(const Folder& base, const std::string& base_name, std::string_view relative,
                    bool make, std::string& problem);

// The folder part of a path: "a/b" for "a/b/x.out", "." for "x.out", "/" for "/x.out"; and the
// last part, "x.out".
std::string folder_of(const std::string& path);
std::string last_part(const std::string& path);

}  // namespace lf::files
