#pragma once
// The drawing of a result (result.svg(), and Jupyter's _repr_html_): its converted cell and,
// where its check differed, the full reading's atoms with the differences marked.
#include <string>

#include "check/check_conversion.hpp"
#include "converted_file.hpp"
#include "core/run/run_record.hpp"
#include "picture/cell_picture.hpp"

namespace lf::python {

// After the check of `converted`, whose conversion is on `record` and the full reading in
// `space`: keeps the full reading's atoms and the marks for the drawing where they differ.
void keep_reading_for_drawing(const RunRecord& record, const check::CheckWorkspace& space,
                              ConvertedFile& converted);

// The picture of the result, named `title`; it has nothing to draw when the run built no cell
// atoms and no full reading was kept.
picture::CellPicture picture_of_result(const ConvertedFile& file, std::string title);

}  // namespace lf::python
