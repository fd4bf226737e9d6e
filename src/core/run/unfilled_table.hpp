#pragma once
// A fixed-capacity table whose entries are written before they are read. An array of texts
// would fill every entry with blanks when it is made, touching all of its memory; this table
// leaves its memory as it finds it, so a record that is built for a run touches only the entries
// the run fills.
#include <cstddef>
#include <new>
#include <type_traits>

namespace lf {

template <typename T, std::size_t N>
class UnfilledTable {
  // The entries come into being with the storage (they are copied and destroyed trivially), and
  // each is written whole before it is read.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  UnfilledTable() {}  // NOLINT: deliberately leaves the storage alone
  UnfilledTable(const UnfilledTable&) = delete;
  UnfilledTable& operator=(const UnfilledTable&) = delete;

  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T* data() { return std::launder(reinterpret_cast<T*>(storage_)); }
  const T* data() const { return std::launder(reinterpret_cast<const T*>(storage_)); }
  static constexpr std::size_t size() { return N; }

 private:
  alignas(T) std::byte storage_[N * sizeof(T)];
};

}  // namespace lf
