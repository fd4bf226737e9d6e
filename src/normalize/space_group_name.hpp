#pragma once
// Space groups as files name them: Hermann-Mauguin symbols as they are commonly spelt, and
// International Tables numbers.
#include <string>

namespace gemmi {
struct SpaceGroup;
}

namespace lf::normalize {

// The group of gemmi's table a Hermann-Mauguin symbol names, tried as given, then without
// remarks in braces and subscript marks ("P2_1/n", "R 3 c {rhombohedral axes}"), without spaces
// ("P m 3 m"), and with the bar of an old cubic symbol ("Pm3m", "Fd3m", "Ia3d"). `alpha` and
// `gamma` (degrees) choose rhombohedral or hexagonal axes. Nothing when none is in the table.
const gemmi::SpaceGroup* group_named(const std::string& name, double alpha, double gamma);

// The group of an International Tables number that has one setting only (the triclinic groups
// and those with one entry in the table); nothing for any other number.
const gemmi::SpaceGroup* group_numbered(int number);

}  // namespace lf::normalize
