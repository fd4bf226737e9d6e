// Checks the fixed-point renderer, and the word-wise fields of the shapes the converter writes,
// against their 23-digit definition on many millions of values (the unit tests run a few hundred
// thousand of the same kinds), and times the renderer and the definition.
//
//   fixed_format_check [millions of values, default 20] [seed]
//
// Exits with status 1 at the first field that differs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/text_out/field_format.hpp"
#include "core/text_out/internal/compiled_fields_quick.hpp"
#include "support/fixed_point_values.hpp"

namespace {

using lf::fixed_point_values::Field;

bool same(double v, Field f) {
  char fast[lf::kMaxFieldWidth];
  char reference[lf::kMaxFieldWidth];
  std::string_view got = lf::format_fixed(v, f.width, f.decimals, fast);
  std::string_view want = lf::format_fixed_from_23_digits(v, f.width, f.decimals, reference);
  if (got == want) return true;
  std::printf("%a in f%d.%d: \"%.*s\" instead of \"%.*s\"\n", v, f.width, f.decimals,
              static_cast<int>(got.size()), got.data(), static_cast<int>(want.size()), want.data());
  return false;
}

// The word-wise field of a shape the converter writes, against the definition.
template <int Width, int Decimals>
bool same_compiled(double v) {
  char fast[lf::kFieldRoom];
  char reference[lf::kMaxFieldWidth];
  lf::internal::put_fixed_field_quickly<Width, Decimals>(v, fast);
  const std::string_view got(fast, Width);
  const std::string_view want = lf::format_fixed_from_23_digits(v, Width, Decimals, reference);
  if (got == want) return true;
  std::printf("%a in compiled f%d.%d: \"%.*s\" instead of \"%.*s\"\n", v, Width, Decimals,
              static_cast<int>(got.size()), got.data(), static_cast<int>(want.size()), want.data());
  return false;
}

bool same_compiled_fields(double v) {
  return same_compiled<10, 5>(v) && same_compiled<20, 14>(v) && same_compiled<7, 3>(v) &&
         same_compiled<8, 4>(v) && same_compiled<10, 3>(v);
}

// Nanoseconds per field of one renderer over the converter's fields of `values`.
template <typename Render>
double nanoseconds_per_field(const double* values, int count, Render render) {
  char out[lf::kMaxFieldWidth];
  unsigned sink = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i)
    for (Field f : lf::fixed_point_values::kConverterFields)
      sink += static_cast<unsigned char>(render(values[i], f.width, f.decimals, out)[0]);
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (sink == 1) std::puts("");  // keeps the loop
  return seconds * 1e9 /
         (count * static_cast<double>(std::size(lf::fixed_point_values::kConverterFields)));
}

}  // namespace

int main(int argc, char** argv) {
  const long millions = argc > 1 ? std::atol(argv[1]) : 20;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 16;
  lf::fixed_point_values::Generator values(seed);
  long fields = 0;
  for (long i = 0; i < millions * 1000000; ++i) {
    const double v = values.next_value();
    for (Field f : lf::fixed_point_values::kConverterFields)
      if (!same(v, f)) return 1;
    const auto pair = values.long_scaled();
    if (!same(v, values.any_field()) || !same(pair.value, pair.field)) return 1;
    if (!same_compiled_fields(v) || !same_compiled_fields(pair.value)) return 1;
    fields += 17;
  }
  std::printf(
      "fixed-point fields: %ld million values, %ld fields, all the same as the 23-digit form\n",
      millions, fields);

  // Timing on the values the converter writes most: coordinates in bohr.
  constexpr int kTimed = 200000;
  static double timed[kTimed];
  lf::fixed_point_values::Generator converter_values(seed + 1);
  for (double& v : timed)
    v = (static_cast<double>(converter_values.below(100000)) / 100000.0) * (12.5 / 0.529177);
  double fast = nanoseconds_per_field(timed, kTimed, lf::format_fixed);
  double reference = nanoseconds_per_field(timed, kTimed, lf::format_fixed_from_23_digits);
  std::printf("per field: %.1f ns (from 23 digits: %.1f ns, %.1f times as long)\n", fast, reference,
              reference / fast);
  return 0;
}
