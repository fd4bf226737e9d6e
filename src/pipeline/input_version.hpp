#pragma once
// Which version of an input an output was converted from. The batch gives each output the
// modification time its input had when it was opened, to the nanosecond, so that a resumed
// batch keeps an output only for the input in the state it converted: an input edited, touched,
// or replaced by a rename (as rsync and editors replace files) afterwards or while it was read,
// whatever its new time, older or newer, has another time and is converted again. An input that
// changed while it was read gives no time: its output keeps the time of its writing, which no
// input has.
#include <sys/stat.h>

#include <optional>

#include "pipeline/input_file.hpp"

namespace lf::batch {

// The modification time for the output of the conversion that read the input open as `opened`:
// its time when it was opened, if nothing about it has changed since.
std::optional<struct timespec> version_stamp(const OpenedInput& opened);

// Whether an output modified at `output_modified` was converted from the input as it is now,
// `input` being what was opened.
bool converted_from(const struct timespec& output_modified, const struct stat& input);

}  // namespace lf::batch
