#pragma once
// The report page's own script and style, kept in report_page.js and report_page.css beside
// this header and built into the library as they are.
#include <string_view>

namespace lf::picture {

std::string_view report_script();
std::string_view report_style();

}  // namespace lf::picture
