#pragma once
// What every phase works with: the run record, the input lines and the output writer,
// with the three ways of reading (with a status, with an end branch, plain).
#include <initializer_list>
#include <string_view>

#include "core/run/run_record.hpp"
#include "core/text_in/free_format.hpp"
#include "core/text_in/line_reader.hpp"
#include "core/text_out/layout.hpp"
#include "core/text_out/writer.hpp"

namespace lf {

struct Conversion {
  RunRecord& record;
  LineReader& input;
  BufferedWriter& out;

  // Reads the next line into the line buffer; false at the end of the input.
  bool read_line() { return input.read(record.line); }
  // Reads the next line; the end of the input ends the run.
  void require_line();

  ReadResult read_values(std::string_view text, std::initializer_list<ReadTarget> targets) {
    return free_format_read(text, {targets.begin(), targets.size()});
  }
  // A free-format read whose failure ends the run.
  void require_values(std::string_view text, std::initializer_list<ReadTarget> targets);

  // The first item of the line buffer into `word`, its status into `ios`.
  void read_word();

  // Writes a line (or lines) through a layout; the items are checked against its fields when
  // the program is compiled. Nothing is rendered for output nobody wants.
  template <LayoutText Text, typename... Values>
  void emit(CheckedLayout<Text> layout, const Values&... values) {
    if (out.wants_text()) render(out, layout, values...);
  }
  bool tracing() const { return record.trace; }
};

}  // namespace lf
