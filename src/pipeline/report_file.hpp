#pragma once
// Writing a report page to the path a user names: through an exclusive temporary renamed into
// place, so that the page is whole or absent, and never over what is not a report.
#include <string>

#include "picture/report_page.hpp"

namespace lf::batch {

// Writes `page` to `path`. A file there is replaced only when it is a report page itself
// (it begins as every page does); a link, a folder or any other file is left as it is and
// refused. False, with the reason in `problem`, when the page is not written.
bool write_report(const std::string& path, const picture::ReportPage& page, std::string& problem);

// Why a page may not be written to `path` (a link, a folder, a file that is no report page), or
// an empty text: for a program to say so before it starts its work.
std::string report_refusal(const std::string& path);

}  // namespace lf::batch
