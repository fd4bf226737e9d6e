#pragma once
// Values and fields on which the fixed-point renderer is compared with its 23-digit definition:
// plain values of every size, exact ties and values next to them, values whose rounding
// carries into a new digit, values from the converter's own arithmetic, and the special ones
// (zeros of both signs, subnormals, the largest values, infinities and NaN). Shared by the unit
// test (a few hundred thousand values) and the benchmark's check (many millions).
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lf::fixed_point_values {

// A fixed-point field: w columns, d digits after the point.
struct Field {
  int width;
  int decimals;
};

// The fields the converter writes.
inline constexpr Field kConverterFields[] = {{10, 5}, {20, 14}, {7, 3}, {8, 4}, {10, 3}};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next_bits() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next_bits() % static_cast<std::uint64_t>(n)); }
  double unit() { return static_cast<double>(next_bits() >> 11) * 0x1.0p-53; }

  // Any field a layout could ask for: up to 60 columns, up to 30 decimals.
  Field any_field() {
    int width = 1 + below(60);
    return {width, below(width < 31 ? width : 31)};
  }

  // A field and a value whose scaled value (the value times 10^d) has 15 to 20 digits: there
  // the 23-digit form is only a few digits longer than the field's digits, so rounding to it
  // can push a part just below one half up to the half.
  struct Pair {
    double value;
    Field field;
  };
  Pair long_scaled() {
    const int decimals = below(28);
    const int digits = 15 + below(6);
    double v = (1.0 + 9.0 * unit()) * std::pow(10.0, digits - 1 - decimals);
    if (next_bits() & 1) v = -v;
    return {v, {digits + 3 + below(4), decimals}};
  }

  // The next value, its kind chosen in turn.
  double next_value() {
    double v = value_of_kind(kind_++ % 9);
    return (next_bits() & 1) ? -v : v;
  }

 private:
  double value_of_kind(int kind) {
    switch (kind) {
      case 0:  // any bit pattern: mostly huge or tiny, some infinities and NaN
        return std::bit_cast<double>(next_bits());
      case 1:  // a few significant digits times a power of ten
        return (1.0 + 9.0 * unit()) * std::pow(10.0, below(51) - 25);
      case 2:  // an exact binary fraction: a tie whenever its last decimal is the 5 of a half
        return static_cast<double>(next_bits() >> (11 + below(50))) * std::ldexp(1.0, -below(71));
      case 3:  // next to a decimal half, (n + 1/2) / 10^d
        return ulps_away((static_cast<double>(next_bits() >> below(64)) + 0.5) /
                         std::pow(10.0, below(21)));
      case 4:  // next to a carry: just below 10^p by half a unit of the last printed digit
        return ulps_away(std::pow(10.0, below(21)) - 0.5 * std::pow(10.0, -below(21)));
      case 5:  // a short decimal, as the input gives coordinates and cell lengths
        return static_cast<double>(below(100000000)) / std::pow(10.0, below(10));
      case 6:  // the converter's arithmetic: a coordinate times a length in bohr
        return (static_cast<double>(below(100000)) / 100000.0) *
               ((1.0 + static_cast<double>(below(3000)) / 100.0) / 0.529177);
      case 7:  // powers of two over the whole range, with their neighbours
        return ulps_away(std::ldexp(1.0, below(2098) - 1074));
      default:
        return special();
    }
  }

  double ulps_away(double v) {
    int steps = below(7) - 3;
    for (; steps > 0; --steps) v = std::nextafter(v, std::numeric_limits<double>::infinity());
    for (; steps < 0; ++steps) v = std::nextafter(v, -std::numeric_limits<double>::infinity());
    return v;
  }

  double special() {
    constexpr double kSpecials[] = {0.0,
                                    std::numeric_limits<double>::denorm_min(),
                                    std::numeric_limits<double>::min(),
                                    std::numeric_limits<double>::max(),
                                    std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN(),
                                    0.5,
                                    0.0625,
                                    9.9999949999999994,
                                    9.999995,
                                    99999.999995,
                                    1e25,
                                    10000000.00000006,
                                    18446744073709551615.0,
                                    1.8446744073709552e19 / 1e14};
    return kSpecials[below(static_cast<int>(std::size(kSpecials)))];
  }

  std::uint64_t state_;
  int kind_ = 0;
};

}  // namespace lf::fixed_point_values
