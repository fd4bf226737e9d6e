/*
 * Writes the whole report as one HTML page: head, counts, settings, an empty table with its
 * filters, then the data as JSON and the script. The parts are appended in page order to one text
 * buffer, which is passed on to the output when it grows large during the file records and once
 * more at the end. Rows are not written as HTML: each file becomes a JSON record, and the script
 * makes the table from them. The outcome and check counts serve twice, as tables and as the
 * filters' choices, so the two agree.
 */
#include "picture/report_page.hpp"

#include "check/difference.hpp"
#include "picture/drawing_style.hpp"
#include "picture/report_assets.hpp"
#include "picture/web_text.hpp"

namespace lf::picture {
namespace {

// Nothing is fetched: no script, style, image or connection but the page's own.
constexpr std::string_view kContentPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:";

// This order is the order of the count rows and of the filter's choices. An outcome spelled
// otherwise is counted in neither, though its file still gets a record.
constexpr std::string_view kOutcomes[] = {"complete", "stopped", "no-structure", "failed",
                                          "not-run"};

// The columns of the table, in order; the script sorts by the n-th.
constexpr std::string_view kColumns[] = {"File",  "Outcome", "Atoms",   "Operations",
                                         "Check", "Fix",     "Evidence"};

// "fixed (element)" and "not fixable: no cell" count as "fixed" and "not fixable".
std::string fix_kind(const std::string& fix) {
  // In "fixed (element)" the bracket is at 6, which leaves "fixed " with a blank that the loop
  // below removes. In "not fixable: no cell" the colon is at 11. With neither character, the whole
  // text is kept.
  const std::size_t end = fix.find_first_of("(:");
  std::string kind = fix.substr(0, end);
  while (!kind.empty() && kind.back() == ' ') kind.pop_back();
  return kind;
}

// Holds references to the settings, the files and the output, so these must outlive it;
// ReportPage::write() uses it as a temporary within one statement.
class PageWriter {
 public:
  PageWriter(const ReportSettings& settings, const std::vector<ReportFile>& files,
             BufferedWriter& out)
      : settings_(settings), files_(files), out_(out) {}

  void write() {
    head();
    text_ += "<body><header><h1>latticefiller report</h1><p>";
    html(std::to_string(files_.size()) + (files_.size() == 1 ? " file" : " files") + ", by " +
         settings_.program + " " + settings_.version);
    text_ += "</p></header><main>";
    counts();
    settings();
    table();
    text_ += "</main>";
    // The data blocks and the table's empty body come before the script element, since an inline
    // script runs as soon as the parser reaches its end. Placed earlier, it could run before the
    // elements it needs exist.
    data();
    text_ += "<script>";
    text_ += report_script();
    text_ += "</script></body></html>\n";
    // Sends what has gathered since the last full piece, or the whole page when the records never
    // filled one.
    flush();
  }

 private:
  void html(std::string_view text) { append_html_text(text_, text); }

  // The page is built in pieces of at most a few hundred kilobytes, each written as it is done.
  void flush() {
    out_.put(text_);
    text_.clear();
  }

  void head() {
    // Nothing may be put before this text: it marks the file as a report that a later run may
    // write over. The comment it opens is closed after the program's name.
    text_ += kReportPageStart;
    text_ += " by ";
    html(settings_.program);
    text_ += " -->\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    text_ += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    text_ += kContentPolicy;
    text_ += "\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    text_ += "<title>latticefiller report: ";
    html(std::to_string(files_.size()) + (files_.size() == 1 ? " file" : " files"));
    text_ += "</title><style>";
    text_ += report_style();
    text_ += drawing_css();
    text_ += "</style></head>";
  }

  void count_table(std::string_view caption,
                   const std::vector<std::pair<std::string, std::size_t>>& rows) {
    text_ += "<table><caption>";
    html(caption);
    text_ += "</caption><tbody>";
    for (const auto& [name, n] : rows) {
      text_ += "<tr><th scope=\"row\">";
      html(name);
      text_ += "</th><td>" + std::to_string(n) + "</td></tr>";
    }
    text_ += "</tbody></table>";
  }

  std::vector<std::pair<std::string, std::size_t>> outcome_counts() const {
    std::vector<std::pair<std::string, std::size_t>> rows;
    for (std::string_view outcome : kOutcomes) {
      std::size_t n = 0;
      // The comparison adds 1 or 0. Outcomes that no file has get no row, and so no choice in the
      // filter.
      for (const ReportFile& file : files_) n += file.outcome == outcome;
      if (n > 0) rows.emplace_back(outcome, n);
    }
    return rows;
  }

  // Sorts the files into agreeing, differing and unchecked, then counts each category by itself. A
  // file with two categories adds 1 to "differs" and 1 to each of the two rows, so the rows can
  // add up to more than the number of files.
  std::vector<std::pair<std::string, std::size_t>> check_counts() const {
    std::vector<std::pair<std::string, std::size_t>> rows;
    std::size_t agrees = 0, differs = 0, unchecked = 0;
    for (const ReportFile& file : files_) {
      // The order of the tests matters: an absent list means the file was not checked, an empty
      // one that it agrees, and the list may be looked into only once it is known to be there.
      if (!file.categories)
        ++unchecked;
      else if (file.categories->empty())
        ++agrees;
      else
        ++differs;
    }
    if (agrees > 0) rows.emplace_back("agrees", agrees);
    if (differs > 0) rows.emplace_back("differs", differs);
    // Going through the check's own list of categories gives the rows its order, whatever order
    // the files come in.
    for (check::Category category : check::kAllCategories) {
      const std::string name(check::category_name(category));
      std::size_t n = 0;
      for (const ReportFile& file : files_)
        if (file.categories)
          for (const std::string& c : *file.categories) n += c == name;
      if (n > 0) rows.emplace_back(name, n);
    }
    if (unchecked > 0) rows.emplace_back("not checked", unchecked);
    return rows;
  }

  // Counts the files by the kind of their fix, in the order the kinds first appear. Files with an
  // empty fix are left out, so the sum may be less than the number of files.
  std::vector<std::pair<std::string, std::size_t>> fix_counts() const {
    std::vector<std::pair<std::string, std::size_t>> rows;
    for (const ReportFile& file : files_) {
      if (file.fix.empty()) continue;
      const std::string kind = fix_kind(file.fix);
      auto known = rows.begin();
      while (known != rows.end() && known->first != kind) ++known;
      if (known == rows.end())
        rows.emplace_back(kind, 1);
      else
        ++known->second;
    }
    return rows;
  }

  void counts() {
    text_ +=
        "<section aria-labelledby=\"lf-counts-title\"><h2 id=\"lf-counts-title\">Counts</h2>"
        "<div class=\"lf-counts\">";
    count_table("Outcome", outcome_counts());
    const auto checks = check_counts();
    // A run that checked nothing yields "not checked" as its only row, and a report without files
    // yields no row; neither gets a check table.
    if (!checks.empty() && !(checks.size() == 1 && checks[0].first == "not checked"))
      count_table("Check (files with each category)", checks);
    const auto fixes = fix_counts();
    if (!fixes.empty()) count_table("Fix", fixes);
    text_ += "</div></section>";
  }

  void settings() {
    text_ +=
        "<section aria-labelledby=\"lf-settings-title\"><h2 id=\"lf-settings-title\">"
        "Settings</h2><table class=\"lf-settings\"><tbody>";
    for (const auto& [name, value] : settings_.settings) {
      text_ += "<tr><th scope=\"row\">";
      html(name);
      text_ += "</th><td>";
      html(value);
      text_ += "</td></tr>";
    }
    text_ += "</tbody></table></section>";
  }

  void option(std::string_view value, std::string_view text) {
    text_ += "<option value=\"";
    html(value);
    text_ += "\">";
    html(text);
    text_ += "</option>";
  }

  // The choices come from the counts, so each one offered matches at least one file. The first has
  // an empty value and stands for no filter.
  void filters() {
    text_ += "<div class=\"lf-controls\"><label>Outcome <select id=\"lf-outcome\">";
    option("", "all");
    for (const auto& [outcome, n] : outcome_counts()) option(outcome, outcome);
    text_ += "</select></label><label>Check <select id=\"lf-category\">";
    option("", "all");
    // Only this choice has a value that differs from its text: "not-checked" with a hyphen.
    for (const auto& [name, n] : check_counts())
      option(name == "not checked" ? "not-checked" : name, name);
    text_ += "</select></label><span id=\"lf-shown\" role=\"status\"></span></div>";
  }

  void table() {
    text_ += "<section aria-labelledby=\"lf-files-title\"><h2 id=\"lf-files-title\">Files</h2>";
    filters();
    text_ += "<table id=\"lf-head\" class=\"lf-columns\"><thead><tr>";
    // The button carries the column's position from 0, so the order of kColumns has to stay in
    // step with the script that sorts by it.
    for (std::size_t c = 0; c < std::size(kColumns); ++c) {
      text_ += "<th scope=\"col\" aria-sort=\"none\"><button type=\"button\" data-column=\"" +
               std::to_string(c) + "\">";
      html(kColumns[c]);
      text_ += "</button></th>";
    }
    text_ +=
        "</tr></thead></table><div id=\"lf-body\"></div><noscript><p>The table and the "
        "drawings are made by the page's script, which is switched off.</p></noscript></section>";
  }

  // An absent number becomes null and so stays distinct from a count of 0.
  void optional_number(const std::optional<int>& value) {
    text_ += value ? std::to_string(*value) : "null";
  }

  // Appends one file as a JSON object with one-letter keys, which keep a report over many files
  // small. The script reads these keys, so a change here needs the same change there.
  void file_record(const ReportFile& file) {
    text_ += "{\"p\":";
    append_json_string(text_, file.path);
    text_ += ",\"o\":";
    append_json_string(text_, file.outcome);
    text_ += ",\"n\":";
    optional_number(file.atoms);
    text_ += ",\"k\":";
    optional_number(file.operations);
    text_ += ",\"c\":";
    // The record keeps the three states apart: null for a file not checked, [] for one that
    // agrees, and otherwise the names of its categories.
    if (file.categories) {
      text_ += '[';
      for (std::size_t i = 0; i < file.categories->size(); ++i) {
        if (i > 0) text_ += ',';
        append_json_string(text_, (*file.categories)[i]);
      }
      text_ += ']';
    } else {
      text_ += "null";
    }
    text_ += ",\"f\":";
    append_json_string(text_, file.fix);
    text_ += ",\"e\":";
    append_json_string(text_, file.evidence);
    text_ += file.differs ? ",\"x\":1" : ",\"x\":0";
    text_ += ",\"g\":";
    // The drawing is already JSON and goes in without quotes or escapes, so it has to be one
    // complete value. An empty one becomes null, since nothing after the colon would break the
    // whole array.
    text_ += file.drawing.empty() ? std::string_view("null") : std::string_view(file.drawing);
    text_ += '}';
  }

  void data() {
    text_ += "<script type=\"application/json\" id=\"lf-style\">";
    text_ += style_json();
    text_ += "</script><script type=\"application/json\" id=\"lf-files\">[";
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (i > 0) text_ += ',';
      file_record(files_[i]);
      // The size is looked at only after a complete record, so no record is split between two
      // pieces. The comma before the next record then opens the next piece.
      if (text_.size() > kPiece) flush();
    }
    text_ += "]</script>";
  }

  // 256 times 1024, or 262144 bytes: the length beyond which the buffer is passed on.
  static constexpr std::size_t kPiece = std::size_t{256} << 10;

  const ReportSettings& settings_;
  const std::vector<ReportFile>& files_;
  BufferedWriter& out_;
  std::string text_;
};

}  // namespace

// Each call starts with a fresh, empty buffer and leaves the report unchanged. The only call made
// on `out` is put(), so finishing the output is up to its owner.
void ReportPage::write(BufferedWriter& out) const {
  PageWriter(settings_, files_, out).write();
}

}  // namespace lf::picture
