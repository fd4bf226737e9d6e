#pragma once
// The data blocks of a CIF text, each as the text of a file holding that block alone, so that
// each structure of a file of several can be converted and read on its own.
#include <string_view>
#include <vector>

namespace lf::check {

// Each data block of `text`, in file order: from the line that begins it (its first word
// "data_NAME", in any case) to the line before the next block's, or to the end. A line inside a
// text field (between lines beginning with ';') begins no block; what stands before the first
// block belongs to none.
std::vector<std::string_view> data_block_texts(std::string_view text);

// The name of the block whose text is `block_text` (one of data_block_texts): the rest of the
// word "data_NAME" that begins it.
std::string_view data_block_name(std::string_view block_text);

}  // namespace lf::check
