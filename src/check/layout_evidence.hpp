#pragma once
// Why a line-by-line reading of a file differs from a full one: what the lines around the
// operation list, the cell lines and an unreadable row hold.
#include <string>
#include <string_view>

namespace lf::check {

// Why `read` operations were read from the list where the file holds `listed`: "several on one
// line", "an operation on the tag line", "the list is broken by a blank line", or empty.
std::string operation_list_shape(std::string_view bytes, int read, int listed);

// The tag line a "_cell_length_a" line follows when that line is taken as a title (a line
// beginning "_publ_author" makes the next line a title); empty when there is none.
std::string tag_hiding_cell(std::string_view bytes);

// The first line of the file after the tag `last_tag` (the site table's last) whose first item
// is `label`, as the conversion reads a site row: its first 80 columns, parenthesised
// uncertainties blanked in the columns it blanks them in; empty when there is none.
std::string row_line(std::string_view bytes, std::string_view last_tag, std::string_view label);

// The item of a row line that could not be read as a coordinate and which coordinate it is:
// "`?` in y", or "the row ends before z"; `kdum` items stand in front of x.
std::string unreadable_coordinate(std::string_view row_line, int kdum);

}  // namespace lf::check
