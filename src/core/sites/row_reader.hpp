#pragma once
#include "core/run/conversion.hpp"

namespace lf {

enum class RowEntry {
  kAfterLocator,   // the line buffer holds the "_atom_site_fract_x" line; start with the next
  kFromRejectedOp  // the line buffer holds the first candidate row
};

// Reads the atom-site rows into the site table until the list ends.
void read_atom_rows(Conversion& run, RowEntry entry);

}  // namespace lf
