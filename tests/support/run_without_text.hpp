#pragma once
// A conversion whose output nobody wants renders no text; it must end as the same conversion
// writing its text does and leave the same record behind: the same outcome, counts and warnings,
// and the same cell atoms. One that wants the nearest distances neither leaves the same record
// but for them: they are not measured, and the record says so.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/conversion/latticefiller.hpp"
#include "core/run/run_record.hpp"
#include "core/text_out/writer.hpp"

namespace lf::testing_runs {

// The same bits: a NaN equals itself here.
inline std::array<std::uint64_t, 3> bits_of(const std::array<double, 3>& v) {
  return {std::bit_cast<std::uint64_t>(v[0]), std::bit_cast<std::uint64_t>(v[1]),
          std::bit_cast<std::uint64_t>(v[2])};
}

inline void expect_same_run(const RunOutcome& a, const RunOutcome& b, const RunRecord& written,
                            const RunRecord& unwritten, bool same_nearest) {
  EXPECT_EQ(b.exit_status, a.exit_status);
  EXPECT_EQ(b.standard_error, a.standard_error);
  EXPECT_EQ(b.ending, a.ending);
  EXPECT_EQ(b.stop, a.stop);
  EXPECT_EQ(b.operations, a.operations);
  EXPECT_EQ(b.sites, a.sites);
  EXPECT_EQ(b.atoms, a.atoms);
  EXPECT_EQ(b.warnings.partial_occupancy, a.warnings.partial_occupancy);
  EXPECT_EQ(b.warnings.not_an_operation, a.warnings.not_an_operation);
  EXPECT_EQ(b.warnings.unidentified_character, a.warnings.unidentified_character);
  EXPECT_EQ(b.warnings.kdum_error, a.warnings.kdum_error);
  EXPECT_EQ(b.warnings.translation_in_fifths, a.warnings.translation_in_fifths);
  EXPECT_EQ(b.warnings.unreadable_row, a.warnings.unreadable_row);
  ASSERT_EQ(unwritten.natoms, written.natoms);
  for (std::size_t i = 0; i < static_cast<std::size_t>(written.natoms); ++i) {
    EXPECT_EQ(unwritten.atom_symbol[i], written.atom_symbol[i]) << "atom " << i + 1;
    EXPECT_EQ(bits_of(unwritten.cart[i]), bits_of(written.cart[i])) << "atom " << i + 1;
    EXPECT_EQ(bits_of(unwritten.frac[i]), bits_of(written.frac[i])) << "atom " << i + 1;
    if (same_nearest)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(unwritten.hd[i]),
                std::bit_cast<std::uint64_t>(written.hd[i]))
          << "atom " << i + 1;
  }
}

inline void expect_same_run_without_text(std::string_view input, bool trace) {
  auto written = std::make_unique<RunRecord>();
  auto unwritten = std::make_unique<RunRecord>();
  auto unmeasured = std::make_unique<RunRecord>();
  StringSink text;
  NoTextSink no_text;
  NoTextSink no_nearest(false);
  const RunOutcome a = convert_bytes(input, trace, text, *written);
  const RunOutcome b = convert_bytes(input, trace, no_text, *unwritten);
  const RunOutcome c = convert_bytes(input, trace, no_nearest, *unmeasured);
  expect_same_run(a, b, *written, *unwritten, true);
  expect_same_run(a, c, *written, *unmeasured, false);
  // Measured exactly when the cell atoms were written.
  EXPECT_EQ(written->nearest_measured, a.ending == Ending::kComplete);
  EXPECT_EQ(unwritten->nearest_measured, written->nearest_measured);
  EXPECT_FALSE(unmeasured->nearest_measured);
}

}  // namespace lf::testing_runs
