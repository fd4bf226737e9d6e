/*
 * Decompresses gzip data held in memory into a string of bounded size. inflate_gzip checks the
 * first bytes, then Inflation repeats one cycle: hand zlib input, grow the text, inflate, trim the
 * text to what was produced. Members that follow one another are appended to the same text. No
 * value returned means success; otherwise the string says what went wrong, and the text may hold a
 * partial result.
 */
#include "files/gzip_text.hpp"

#include <zlib.h>

#include <algorithm>

namespace lf::files {
namespace {

constexpr int kGzipOnly = 15 + 16;  // the largest window, with the gzip header and trailer
constexpr std::size_t kStep = std::size_t{1} << 16;

bool starts_a_member(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// One inflation over the whole input; zlib's stream is ended whatever happens.
class Inflation {
 public:
  explicit Inflation(std::string_view compressed) {
    // The input is not copied, so it must outlive this object. The cast only suits zlib's pointer
    // type; inflate reads these bytes without changing them.
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream_.avail_in = 0;
    remaining_ = compressed.size();
    ready_ = inflateInit2(&stream_, kGzipOnly) == Z_OK;
  }
  Inflation(const Inflation&) = delete;
  Inflation& operator=(const Inflation&) = delete;
  ~Inflation() {
    if (ready_) inflateEnd(&stream_);
  }

  std::optional<std::string> run(std::size_t limit, std::string& text) {
    if (!ready_) return "cannot start decompressing (out of memory)";
    for (;;) {
      feed();
      const std::size_t before = text.size();
      // Room reaches one byte past the limit, so that an excess shows. With limit 100000 and 65536
      // bytes held, room is 34465: a text of exactly 100000 passes, and one byte more is refused
      // below.
      const std::size_t room = std::min(kStep, limit + 1 - std::min(limit + 1, before));
      if (room == 0) return "holds more than " + std::to_string(limit) + " bytes";
      text.resize(before + room);
      stream_.next_out = reinterpret_cast<Bytef*>(text.data() + before);
      stream_.avail_out = static_cast<uInt>(room);
      const int status = inflate(&stream_, Z_NO_FLUSH);
      // avail_out is the part of the room left unused; cutting it off keeps text.size() the true
      // count for the next round.
      text.resize(before + room - stream_.avail_out);
      if (text.size() > limit) return "holds more than " + std::to_string(limit) + " bytes";
      if (status == Z_STREAM_END) {
        if (auto after = next_member()) return after;
        if (finished_) return std::nullopt;
        continue;
      }
      // Z_BUF_ERROR means only that no progress was possible. It is a truncation once all input is
      // used up; otherwise the loop goes on with more input or room.
      if (status == Z_BUF_ERROR && stream_.avail_in == 0 && remaining_ == 0)
        return std::string("the gzip stream is cut short (truncated file)");
      if (status == Z_DATA_ERROR || status == Z_NEED_DICT)
        return "damaged gzip data: " + std::string(stream_.msg ? stream_.msg : "invalid data");
      if (status == Z_MEM_ERROR) return std::string("out of memory while decompressing");
      if (status != Z_OK && status != Z_BUF_ERROR)
        return "damaged gzip data: " + std::string(stream_.msg ? stream_.msg : "invalid data");
    }
  }

 private:
  // Hands zlib the next part of the input (its counts are 32 bits wide).
  void feed() {
    // zlib moves next_in on as it reads, and the input is contiguous, so only the count needs
    // refilling. An input of 3 GiB goes in as three parts of 1 GiB.
    if (stream_.avail_in != 0 || remaining_ == 0) return;
    const std::size_t part = std::min<std::size_t>(remaining_, 1u << 30);
    stream_.avail_in = static_cast<uInt>(part);
    remaining_ -= part;
  }

  // After a member's end: another member follows, the input ends, or it holds other bytes.
  std::optional<std::string> next_member() {
    // Bytes may be left both in the part zlib holds and in what it has not been handed, and
    // together they form one run from next_in.
    const std::size_t left = stream_.avail_in + remaining_;
    if (left == 0) {
      finished_ = true;
      return std::nullopt;
    }
    const std::string_view rest(reinterpret_cast<const char*>(stream_.next_in), left);
    if (!starts_a_member(rest)) return std::string("bytes after the end of the gzip data");
    // The reset keeps the window setting and the input position, so the next member is read from
    // where this one ended.
    if (inflateReset(&stream_) != Z_OK) return std::string("cannot go on decompressing");
    return std::nullopt;
  }

  z_stream stream_{};
  std::size_t remaining_ = 0;  // input bytes not yet handed to zlib
  bool ready_ = false;
  bool finished_ = false;
};

}  // namespace

std::optional<std::string> inflate_gzip(std::string_view compressed, std::size_t limit,
                                        std::string& text) {
  text.clear();
  // Without this cap, the largest size_t as a limit would make limit + 1 wrap to 0 in run, leaving
  // no room at all.
  limit = std::min(limit, std::string().max_size() - kStep);  // room for one step beyond it
  if (!starts_a_member(compressed)) return std::string("not in gzip format");
  return Inflation(compressed).run(limit, text);
}

}  // namespace lf::files
