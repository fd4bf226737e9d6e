/*
 * Builds the short texts that evidence is made of. operation_text assembles an operation row by
 * row and hands each nonzero translation to fraction_text, which falls back on number_text when
 * twelfths do not fit.
 */
#include "check/evidence_text.hpp"

#include <cmath>
#include <cstdio>

namespace lf::check {

std::string number_text(double v, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string quoted(std::string_view text) {
  std::string out = "`";
  out.append(text).append("`");
  return out;
}

std::string trimmed(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  std::size_t start = text.find_first_not_of(' ');
  // A text that is empty or all blanks finds no end and gives an empty string.
  return end == std::string_view::npos ? std::string()
                                       : std::string(text.substr(start, end - start + 1));
}

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string fraction_text(double translation) {
  const double twelfths = std::round(translation * 12.0);
  // The 1e6 bound keeps the cast to int below in range.
  if (std::fabs(translation * 12.0 - twelfths) > 1e-9 || std::fabs(twelfths) > 1e6)
    return number_text(translation, "%+.6g");
  int n = static_cast<int>(twelfths), d = 12;
  // Dividing by 2, 2 and 3 covers all factors of 12: 0.5 is 6/12, then 3/6, then 1/2.
  for (int k : {2, 2, 3})
    if (n % k == 0) n /= k, d /= k;
  char text[32];
  std::snprintf(text, sizeof text, "%+d/%d", n, d);
  return text;
}

std::string operation_text(const SymmetryOp& op) {
  std::string text;
  for (int r = 0; r < 3; ++r) {
    std::string row;
    for (int c = 0; c < 3; ++c) {
      const double k = op.m[r][c];
      if (k == 0.0) continue;
      row += k < 0 ? "-" : (row.empty() ? "" : "+");
      row += "xyz"[c];
    }
    if (op.m[r][3] != 0.0) row += fraction_text(op.m[r][3]);
    // A row without terms still needs a field between the commas.
    if (row.empty()) row.push_back('0');
    if (r > 0) text += ',';
    text += row;
  }
  return text;
}

}  // namespace lf::check
