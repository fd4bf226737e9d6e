/*
 * Parses a layout string into a flat array of nodes, then walks that array to write items as
 * lines. The constructor checks the syntax while it adds nodes; render moves one index over them,
 * jumping back to repeat a group or to start again when items outlast the layout. LineBuilder sits
 * between the walk and the writer and holds blanks back until a field follows.
 */
#include "records/layout.hpp"

#include <cctype>
#include <stdexcept>

#include "records/field_format.hpp"

namespace lf {
namespace {

// Leaves pos after the digits and gives 0 when there are none. Where a missing count means
// something else, the caller asks has_count first.
int read_count(std::string_view text, std::size_t& pos) {
  int value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return value;
}

bool has_count(std::string_view text, std::size_t pos) {
  return pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]));
}

}  // namespace

// A repeated field takes one node per copy, whereas a repeated group is stored once, so "20(i3)"
// needs far less of the array than "20i3".
void Layout::add(const Node& node) {
  if (count_ == kMaxNodes) throw std::logic_error("layout string too long");
  nodes_[count_++] = node;
}

Layout::Layout(std::string_view text) {
  std::array<int, 8> open_stack{};
  int depth = 0;
  std::size_t pos = 0;
  // The outer parenthesis gets no opening node, so depth 0 below means directly inside it.
  if (text.empty() || text[0] != '(') throw std::logic_error("layout must start with (");
  ++pos;
  while (pos < text.size()) {
    char c = text[pos];
    if (c == ',' || c == ' ') {
      ++pos;
      continue;
    }
    if (c == '/') {
      add({Op::kSlash});
      ++pos;
      continue;
    }
    if (c == ')') {
      ++pos;
      if (depth == 0) {
        add({Op::kEnd});
        break;
      }
      int open = open_stack[static_cast<std::size_t>(--depth)];
      nodes_[static_cast<std::size_t>(open)].partner = static_cast<int>(count_);
      add({Op::kClose, -1, 0, 1, open});
      continue;
    }
    // A number in front is a repeat count, one behind the letter a width: "2f8.3" gives two fields
    // of width 8 with 3 decimals.
    int count = has_count(text, pos) ? read_count(text, pos) : 1;
    char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
    ++pos;
    if (kind == '(') {
      // Each group opened at depth 0 overwrites this, so the last one wins: "(a,2(i3),(f6.2))"
      // ends with 4, the node that opens the second group. Without groups it stays 0, the start of
      // the layout.
      if (depth == 0) reversion_ = static_cast<int>(count_);
      open_stack[static_cast<std::size_t>(depth++)] = static_cast<int>(count_);
      add({Op::kOpen, -1, 0, count});
      continue;
    }
    if (kind == 'x') {
      add({Op::kBlanks, -1, 0, count});
      continue;
    }
    Node node{};
    if (kind == 'a') {
      node = {Op::kText, has_count(text, pos) ? read_count(text, pos) : -1};
    } else if (kind == 'i') {
      node = {Op::kInteger, read_count(text, pos)};
    } else if (kind == 'l') {
      node = {Op::kLogical, has_count(text, pos) ? read_count(text, pos) : 1};
    } else if (kind == 'f') {
      node = {Op::kFixed, read_count(text, pos)};
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        node.decimals = read_count(text, pos);
      }
    } else {
      throw std::logic_error("unknown layout element");
    }
    for (int i = 0; i < count; ++i) add(node);
  }
  // A kEnd node is added only for the outer closing parenthesis, so its absence shows that the
  // text ran out first, as in "(a". The test for zero comes first because nodes_[count_ - 1] needs
  // a node.
  if (count_ == 0 || nodes_[count_ - 1].op != Op::kEnd || depth != 0)
    throw std::logic_error("unbalanced layout string");
}

namespace {

// Renders one line's worth of state: the current line and the blanks waiting for the next item.
class LineBuilder {
 public:
  explicit LineBuilder(BufferedWriter& out) : out_(out) {}
  void blanks(int n) { pending_ += n; }
  // Blanks still pending are dropped, so blanks from an nx never end a line.
  void end_line() {
    pending_ = 0;
    out_.put('\n');
  }
  void field(std::string_view text) {
    if (pending_ > 0) out_.put_repeated(' ', static_cast<std::size_t>(pending_));
    pending_ = 0;
    out_.put(text);
  }

 private:
  BufferedWriter& out_;
  int pending_ = 0;
};

// Pads on the left and cuts on the right: "abc" in width 5 adds two blanks to those already
// pending, "abcdef" in width 3 becomes "abc".
void render_text(LineBuilder& line, const Layout::Node& node, std::string_view text) {
  if (node.width < 0) return line.field(text);
  auto width = static_cast<std::size_t>(node.width);
  if (width <= text.size()) return line.field(text.substr(0, width));
  line.blanks(static_cast<int>(width - text.size()));
  line.field(text);
}

// The node's op picks which member of the item is read, so items must come in the order and kinds
// of the fields.
void render_item(LineBuilder& line, const Layout::Node& node, const Item& item) {
  char field[kMaxFieldWidth];
  switch (node.op) {
    case Layout::Op::kText:
      return render_text(line, node, item.text);
    case Layout::Op::kInteger:
      return line.field(format_integer(item.integer, node.width, field));
    case Layout::Op::kFixed:
      return line.field(format_fixed(item.real, node.width, node.decimals, field));
    case Layout::Op::kLogical:
      return line.field(format_logical(item.logical, node.width, field));
    default:
      return;
  }
}

bool is_data(Layout::Op op) {
  return op == Layout::Op::kText || op == Layout::Op::kInteger || op == Layout::Op::kFixed ||
         op == Layout::Op::kLogical;
}

// The node that opens the group, and the passes still to make after the current one.
struct GroupState {
  int open;
  int remaining;
};

}  // namespace

// If items can outlast the layout, a data field must lie at or after the reversion index, since
// only reaching one uses up items and ends the walk.
void render(BufferedWriter& out, const Layout& layout, std::span<const Item> items) {
  auto nodes = layout.nodes();
  LineBuilder line(out);
  std::array<GroupState, 8> groups{};
  std::size_t depth = 0;
  std::size_t next_item = 0;
  std::size_t pos = 0;
  for (;;) {
    const Layout::Node& node = nodes[pos];
    if (is_data(node.op)) {
      // Blanks and slashes before this field have already taken effect: "(i3,/,i3)" with one item
      // writes its line and then an empty one.
      if (next_item == items.size()) return line.end_line();
      render_item(line, node, items[next_item++]);
      ++pos;
      continue;
    }
    switch (node.op) {
      case Layout::Op::kBlanks:
        line.blanks(node.repeat);
        ++pos;
        break;
      case Layout::Op::kSlash:
        line.end_line();
        ++pos;
        break;
      case Layout::Op::kOpen:
        groups[depth++] = {static_cast<int>(pos), node.repeat - 1};
        ++pos;
        break;
      case Layout::Op::kClose:
        if (groups[depth - 1].remaining > 0) {
          --groups[depth - 1].remaining;
          // Resumes after the opening node, because visiting that node again would push the group
          // a second time.
          pos = static_cast<std::size_t>(groups[depth - 1].open) + 1;
        } else {
          --depth;
          ++pos;
        }
        break;
      default:  // the final closing parenthesis
        line.end_line();
        // Tested after the line has ended, so "(i3)" with one item writes one line and with three
        // items writes three.
        if (next_item == items.size()) return;
        depth = 0;
        pos = static_cast<std::size_t>(layout.reversion_index());
        break;
    }
  }
}

void write_free_form(BufferedWriter& out, std::string_view text) {
  out.put(' ');
  out.put(text);
  out.put('\n');
}

}  // namespace lf
