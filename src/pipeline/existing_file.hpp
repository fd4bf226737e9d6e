#pragma once
// Looking at what already stands at a name the batch is about to write (an output, a normalized
// file): opened without following a link and without waiting, and read at fixed places. A read
// that fails is told apart from a file that is merely short, so that an I/O error is reported as
// one and never taken for a file of someone else's.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace lf::batch {

// The file `name` in the folder open as `folder`, opened for reading without following a link;
// -1 with errno set when it cannot be.
int open_existing(int folder, const std::string& name);

// Whether an open of an existing file failed because nothing is there: no such name, or a part
// of its path that is no folder.
bool nothing_there(int error);

// Whether it failed because a symbolic link stands there (not followed).
bool link_there(int error);

// What reading `size` bytes at `offset` gave.
enum class ReadAt { kWhole, kShort, kFailed };
// Reads them into `data`; on kFailed, errno says why.
ReadAt read_at(int fd, char* data, std::size_t size, off_t offset);

}  // namespace lf::batch
