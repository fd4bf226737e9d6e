#pragma once
// How a check is written: a line per difference (or "agrees") for people, a row per
// difference for spreadsheets.
#include <ostream>
#include <string>
#include <string_view>

#include "check/difference.hpp"

namespace lf::check {

// "FILE: agrees", or "FILE: CATEGORY: EVIDENCE" for each difference (a line the same as one
// before it is not written again).
void write_lines(std::ostream& out, std::string_view file, const FileCheck& check);

// The header row of the table form.
void write_table_header(std::ostream& out);
// One tab-separated row per difference: file, category, number (empty for none), the
// conversion's value, the full reading's value, the evidence; a row the same as one before it
// is not written again.
void write_table_rows(std::ostream& out, std::string_view file, const FileCheck& check);

// The name one structure of a file of several is reported under: FILE#BLOCK.
std::string structure_name(std::string_view file, std::string_view block);

// "agrees", or the categories that differ, each once, separated by commas: for summaries.
std::string categories_text(const FileCheck& check);

}  // namespace lf::check
