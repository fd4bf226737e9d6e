/*
 * Rebuilds in memory, without writing or parsing text, the operations and sites the converter
 * would hold, passing each through the core's own storing and snapping functions.
 */
#include "normalize/converter_reading.hpp"

#include "core/sites/site_rules.hpp"
#include "core/symmetry/stored_operation.hpp"

namespace lf::normalize {

ConverterReading converter_reading(const PlainStructure& structure) {
  ConverterReading reading;
  // Both lists keep the structure's order, so an index here is the same index there.
  reading.operations.reserve(structure.operations.size());
  for (const PlainOperation& plain : structure.operations)
    reading.operations.push_back(stored_operation(plain.rotation, plain.twelfths));
  reading.sites.reserve(structure.sites.size());
  for (const PlainSite& site : structure.sites) {
    Position xyz;
    for (std::size_t r = 0; r < 3; ++r) xyz[r] = snapped_to_thirds(site.xyz[r]);
    reading.sites.push_back(xyz);
  }
  return reading;
}

}  // namespace lf::normalize
