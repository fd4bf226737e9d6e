#pragma once
#include "core/run/conversion.hpp"

namespace lf {

enum class RowEntry {
  kAfterLocator,   // the line buffer holds the "_atom_site_fract_x" line; start with the next
  kFromRejectedOp  // the line buffer holds the first candidate row
};

// Reads the atom-site rows into the site table until the list ends.
void read_atom_rows(Conversion& run, RowEntry entry);

// The occupancy a site row counts with. Its occupancy item is read into `carried`, which a null
// or slash item leaves as the rows before left it; a blank item, or one that is no number,
// counts as a full site (1.0), which never makes the run warn of partial occupancy.
double counted_occupancy(const RowItemText& occupancy_text, double& carried);

}  // namespace lf
