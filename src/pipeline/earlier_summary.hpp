#pragma once
// The summary an earlier batch left where this one writes its own: how each output it kept or
// wrote was checked and fixed. A resumed batch with --check or --fix keeps an output only when
// its row says it was checked (and fixed) as this batch would check it, and carries that row's
// check and fix over; any other output is converted and checked again.
#include <string>
#include <unordered_map>

namespace lf::batch {

struct EarlierRow {
  // The input had rows for its structures too: it is converted again, so that they are made
  // and listed again.
  bool several = false;
  std::string output;  // the output column, as written (escaped)
  std::string check;   // the check column; empty when the batch did not check
  std::string fix;     // the fix column, as written (escaped); empty without --fix
};

class EarlierSummary {
 public:
  // Reads the summary at `path`; nothing is known of a missing or unreadable one, nor of
  // standard output ("-").
  static EarlierSummary read(const std::string& path);

  // The row of the input at `path`, if the summary has one, and only one.
  const EarlierRow* row(const std::string& path) const;

 private:
  std::unordered_map<std::string, EarlierRow> rows_;  // by the path column as written
};

}  // namespace lf::batch
