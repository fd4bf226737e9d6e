#pragma once
// The drawing of a result (result.svg(), and Jupyter's _repr_html_): its converted cell and,
// where its check differed, the full reading's atoms with the differences marked.
#include <string>

#include "converted_file.hpp"
#include "core/run/run_record.hpp"
#include "picture/cell_picture.hpp"
#include "pipeline/conversion_check.hpp"

namespace lf::python {

// Right after `check` has checked the conversion on `record` (ended with `outcome`): keeps the
// full reading's atoms and the marks for the drawing of `converted` where they differ.
void keep_reading_for_drawing(const RunRecord& record, const RunOutcome& outcome,
                              batch::ConversionCheck& check, ConvertedFile& converted);

// The picture of the result, named `title`; it has nothing to draw when the run built no cell
// atoms and no full reading was kept.
picture::CellPicture picture_of_result(const ConvertedFile& file, std::string title);

}  // namespace lf::python
