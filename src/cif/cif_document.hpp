#pragma once
// A whole CIF document as gemmi reads it, for the programs that compare a conversion with a full
// CIF reading or rewrite a file from one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gemmi/cif.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lf::cif_reading {

// A block's names given twice, with gemmi's messages: each tag and frame name, lowercased, goes
// into a set, and the first that is already there is refused.
inline void check_block_names(const gemmi::cif::Document& d, const gemmi::cif::Block& block) {
  namespace cif = gemmi::cif;
  std::unordered_set<std::string> tags;
  std::unordered_set<std::string> frame_names;
  for (const cif::Item& item : block.items) {
    if (item.type == cif::ItemType::Pair) {
      if (!tags.insert(gemmi::to_lower(item.pair[0])).second)
        cif::cif_fail(d.source, block, item, "duplicate tag " + item.pair[0]);
    } else if (item.type == cif::ItemType::Loop) {
      for (const std::string& t : item.loop.tags)
        if (!tags.insert(gemmi::to_lower(t)).second)
          cif::cif_fail(d.source, block, item, "duplicate tag " + t);
    } else if (item.type == cif::ItemType::Frame) {
      if (!frame_names.insert(gemmi::to_lower(item.frame.name)).second)
        cif::cif_fail(d.source, block, item, "duplicate save_" + item.frame.name);
    }
  }
}

// Whether two names are one once lowercased as gemmi lowercases them (the ASCII letters only).
inline bool same_lowercased(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return gemmi::lower(x) == gemmi::lower(y);
         });
}

// The 64-bit FNV-1a hash of a name lowercased, so that names one once lowercased hash alike.
inline std::uint64_t lowercased_hash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(gemmi::lower(c));
    hash *= 1099511628211ULL;
  }
  return hash;
}

// A block's tags, lowercased, in a table of views with open addressing: no copy of a name and
// no allocation per name. Emptied for each block and sized to it.
class LowercasedNames {
 public:
  void reset(std::size_t count) {
    std::size_t size = 8;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
  }

  // Takes the name; false when one that is the same once lowercased is there already.
  bool insert(std::string_view name) {
    const std::uint64_t hash = lowercased_hash(name);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        slot = {hash, name, true};
        return true;
      }
      if (slot.hash == hash && same_lowercased(slot.name, name)) return false;
    }
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::string_view name;
    bool used = false;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Whether the block may give a name twice: it has a frame, or two of its tags are one once
// lowercased. Nearly every block has neither, and the sets that word the refusal are only built
// for one that has.
inline bool may_repeat_a_name(const gemmi::cif::Block& block, LowercasedNames& names) {
  namespace cif = gemmi::cif;
  std::size_t count = 0;
  for (const cif::Item& item : block.items) {
    if (item.type == cif::ItemType::Pair) ++count;
    if (item.type == cif::ItemType::Loop) count += item.loop.tags.size();
    if (item.type == cif::ItemType::Frame) return true;
  }
  names.reset(count);
  for (const cif::Item& item : block.items) {
    if (item.type == cif::ItemType::Pair && !names.insert(item.pair[0])) return true;
    if (item.type == cif::ItemType::Loop)
      for (const std::string& t : item.loop.tags)
        if (!names.insert(t)) return true;
  }
  return false;
}

// gemmi's check that no block name, frame name or tag is given twice, with the same messages,
// in time that grows with the file: gemmi's own clears, once for every block, a set that has
// grown to the number of blocks, so a file of many small blocks takes time with the square of
// their number (a 16 MiB file of two million blocks, minutes). Here each block's names are
// looked at on their own.
inline void check_names_once_each(const gemmi::cif::Document& d) {
  namespace cif = gemmi::cif;
  std::unordered_set<std::string> names;
  for (const cif::Block& block : d.blocks) {
    bool ok = names.insert(gemmi::to_lower(block.name)).second;
    if (!ok && !block.name.empty()) gemmi::fail(d.source + ": duplicate block name: ", block.name);
  }
  LowercasedNames tags;
  for (const cif::Block& block : d.blocks)
    if (may_repeat_a_name(block, tags)) check_block_names(d, block);
}

// gemmi's actions on the rules of its grammar, but for the values of loops, which are made where
// they are kept: gemmi's own makes each value a string and then moves it into the loop, which
// for the values of a file's loops costs as much again as making them.
template <typename Rule>
struct ReadingAction : gemmi::cif::Action<Rule> {};

template <>
struct ReadingAction<gemmi::cif::rules::loop_value> {
  template <typename Input>
  static void apply(const Input& in, gemmi::cif::Document& out) {
    out.items_->back().loop.values.emplace_back(in.begin(), in.end());
  }
};

// gemmi's read_memory, with the duplicate check above in place of its own.
inline gemmi::cif::Document read_text(const char* data, std::size_t size, const char* name) {
  namespace cif = gemmi::cif;
  tao::pegtl::memory_input<> in(data, size, name);
  cif::Document document;
  document.source = in.source();
  tao::pegtl::parse<cif::rules::file, ReadingAction, cif::Errors>(in, document);
  cif::check_for_missing_values(document);
  check_names_once_each(document);
  return document;
}

// The document in `bytes`, the reader's messages naming the file `name` ("NAME:57:1: ...").
// NUL bytes are dropped first: gemmi stops at one, where the converter's line reading takes it
// as an ordinary character. Bytes without one, as nearly every file is, are read where they
// are; only a text with NUL bytes is copied without them. A text gemmi cannot read throws
// gemmi's exception; running out of memory throws std::bad_alloc.
inline gemmi::cif::Document read_document(std::string_view bytes, const std::string& name) {
  if (bytes.find('\0') == std::string_view::npos)
    return read_text(bytes.data(), bytes.size(), name.c_str());
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t nul = std::min(bytes.find('\0', from), bytes.size());
    text.append(bytes.data() + from, nul - from);
    from = nul + 1;
  }
  return read_text(text.data(), text.size(), name.c_str());
}

// A reader's message up to its first line end: the rest repeats the line it could not read.
inline std::string first_line(std::string_view message) {
  return std::string(message.substr(0, message.find('\n')));
}

}  // namespace lf::cif_reading
