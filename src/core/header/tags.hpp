#pragma once
// The tags the converter finds a structure's cell and operation list by, for the converter and
// for every program that reads or writes the same file.
#include <array>
#include <string_view>

namespace lf {

// Either tag opens the operation list.
inline constexpr std::string_view kOperationTagXyz = "_symmetry_equiv_pos_as_xyz";
inline constexpr std::string_view kOperationTagSymop = "_space_group_symop_operation_xyz";
inline constexpr std::array<std::string_view, 2> kOperationListTags = {kOperationTagXyz,
                                                                       kOperationTagSymop};

inline bool is_operation_list_tag(std::string_view item) {
  return item == kOperationTagXyz || item == kOperationTagSymop;
}

// a, b, c, alpha, beta, gamma in this order.
inline constexpr std::array<std::string_view, 6> kCellTags = {
    "_cell_length_a",    "_cell_length_b",   "_cell_length_c",
    "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

}  // namespace lf
