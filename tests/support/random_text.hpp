#pragma once
// The picks that the generators of texts for the fast-path comparisons share: a number below n
// and a run of decimal digits, from one seeded engine, so that a failing case comes back with
// its seed.
#include <cstdint>
#include <random>
#include <string>

namespace lf::testing_text {

class RandomText {
 public:
  explicit RandomText(std::uint64_t seed) : random_(seed) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string digits(int count) {
    std::string d;
    for (int i = 0; i < count; ++i) d += static_cast<char>('0' + pick(10));
    return d;
  }

 private:
  std::mt19937_64 random_;
};

}  // namespace lf::testing_text
