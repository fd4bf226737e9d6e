#pragma once
// The one buffered writer every output line goes through, and the sinks it empties into.
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace lf {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(const char* data, std::size_t size) = 0;
  // Whether the text is wanted at all: a run writing to a sink that wants none renders none.
  virtual bool wants_text() const { return true; }
  // Whether the cell atoms' nearest distances are wanted: the text shows them, and most callers
  // of a run without text read them from the record.
  virtual bool wants_nearest() const { return true; }
};

// Collects everything in memory: for tests and in-process runs.
class StringSink final : public OutputSink {
 public:
  void write(const char* data, std::size_t size) override { text.append(data, size); }
  std::string text;
};

// Writes to a file descriptor, retrying short and interrupted writes. The first failure is
// kept and everything after it is dropped, so that the owner can report it: lost output must
// not pass for success.
class FdSink final : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(const char* data, std::size_t size) override;
  // The errno of the first failed write, or 0.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// Discards everything it is given: for fuzzing and timing, where the text is still rendered.
class NullSink final : public OutputSink {
 public:
  void write(const char*, std::size_t) override {}
};

// Wants no text: for a run that only feeds its record to a check or a decision. Nothing is
// rendered for it, so it is never given anything. Made with `nearest` false, it wants the cell
// atoms' nearest distances neither: the run leaves them unmeasured.
class NoTextSink final : public OutputSink {
 public:
  NoTextSink() = default;
  explicit NoTextSink(bool nearest) : nearest_(nearest) {}
  void write(const char*, std::size_t) override {}
  bool wants_text() const override { return false; }
  bool wants_nearest() const override { return nearest_; }

 private:
  bool nearest_ = true;
};

// The bytes a writer collects before it empties them into its sink.
using OutputBlock = std::array<char, 1 << 16>;

class BufferedWriter {
 public:
  // Collects into a block kept elsewhere: a run's is the run record's, whose pages the run has
  // mapped already.
  BufferedWriter(OutputSink& sink, OutputBlock& buffer)
      : sink_(sink),
        buffer_(buffer),
        wants_text_(sink.wants_text()),
        wants_nearest_(sink.wants_nearest() || sink.wants_text()) {}
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;
  ~BufferedWriter() { flush(); }

  void put(char c) {
    if (used_ == buffer_.size()) flush();
    buffer_[used_++] = c;
  }
  void put(std::string_view s) {
    if (s.size() <= buffer_.size() - used_) {
      std::memcpy(buffer_.data() + used_, s.data(), s.size());
      used_ += s.size();
      return;
    }
    put_in_pieces(s);
  }
  void put_repeated(char c, std::size_t count);
  void flush();

  // Room for `size` more bytes (at most the buffer's size), after emptying the buffer if it has
  // less: a field is written there in place and then taken in with `advance`.
  char* room_for(std::size_t size) {
    if (buffer_.size() - used_ < size) flush();
    return buffer_.data() + used_;
  }
  void advance(std::size_t size) { used_ += size; }

  // Whether its sink wants the text: lines for a sink that does not are not rendered.
  bool wants_text() const { return wants_text_; }
  // Whether its sink wants the nearest distances (a sink that wants text always does).
  bool wants_nearest() const { return wants_nearest_; }

 private:
  void put_in_pieces(std::string_view s);

  OutputSink& sink_;
  OutputBlock& buffer_;
  std::size_t used_ = 0;
  bool wants_text_;
  bool wants_nearest_;
};

}  // namespace lf
