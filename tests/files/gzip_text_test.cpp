// The text a gzip stream holds, and the reason when it holds none: the streams are made here
// with zlib, so each case says exactly what it holds.
#include "files/gzip_text.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

namespace {

using lf::files::inflate_gzip;

// `text` as one gzip member.
std::string gzipped(const std::string& text) {
  // Value-initialised so that zalloc, zfree and opaque are null, which makes zlib use its own
  // allocator.
  z_stream stream{};
  // Window bits of 15 give the largest window; the added 16 asks for a gzip header and trailer in
  // place of zlib's own.
  if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // The whole text goes through one deflate call, so the buffer must hold the worst case from the
  // start.
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Looked at only after deflateEnd, so the stream's memory is released even when this throws.
  // Z_OK would mean the output did not fit.
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

const std::string kCif = "data_x\n_cell_length_a 5.0\nloop_\n_atom_site_label\nO1 0 0 0\n";

// Gives nullopt on success and the reason otherwise; the limit is on the inflated size, 1 MiB
// unless a test sets it.
std::optional<std::string> inflated(const std::string& compressed, std::string& text,
                                    std::size_t limit = 1 << 20) {
  return inflate_gzip(compressed, limit, text);
}

TEST(GzipText, GivesTheTextOfOneMember) {
  std::string text;
  EXPECT_EQ(inflated(gzipped(kCif), text), std::nullopt);
  EXPECT_EQ(text, kCif);
}

TEST(GzipText, GivesTheTextOfEveryMemberInTurn) {
  std::string text;
  // The empty member in the middle adds nothing and must not end the reading.
  EXPECT_EQ(inflated(gzipped("first\n") + gzipped("") + gzipped("second\n"), text), std::nullopt);
  EXPECT_EQ(text, "first\nsecond\n");
}

TEST(GzipText, GivesAnEmptyText) {
  // Filled beforehand to show that the result replaces what the caller's string held.
  std::string text = "left over";
  EXPECT_EQ(inflated(gzipped(""), text), std::nullopt);
  EXPECT_EQ(text, "");
}

TEST(GzipText, GivesALargeTextThatTakesManySteps) {
  std::string large;
  for (int n = 0; large.size() < 3'000'000; ++n) {
    large += 'O';
    large += std::to_string(n);
    large += " 0.1 0.2\n";
  }
  std::string text;
  // The text is over 3,000,000 bytes, past the default limit of 1,048,576, so its own size is
  // passed.
  EXPECT_EQ(inflated(gzipped(large), text, large.size()), std::nullopt);
  EXPECT_EQ(text, large);
}

TEST(GzipText, ACutShortStreamIsAFailureAtEveryLength) {
  const std::string whole = gzipped(kCif);
  // Starts at 2 because a lone first byte is refused as not gzip at all, as GzipRefusals shows.
  for (std::size_t size = 2; size < whole.size(); ++size) {
    std::string text;
    const auto failure = inflated(whole.substr(0, size), text);
    ASSERT_TRUE(failure.has_value()) << size;
    EXPECT_EQ(*failure, "the gzip stream is cut short (truncated file)") << size;
  }
}

TEST(GzipText, DamagedDataIsAFailureWithZlibsReason) {
  std::string damaged = gzipped(kCif);
  // A gzip member ends in four bytes of checksum and four of length, so size - 5 is the checksum's
  // last byte.
  damaged[damaged.size() - 5] ^= 0x55;  // the trailer's checksum no longer fits the text
  std::string text;
  EXPECT_EQ(inflated(damaged, text), "damaged gzip data: incorrect data check");
  std::string bad_header = gzipped(kCif);
  // The two magic bytes before it stay intact, so the data still counts as gzip and the failure
  // comes from zlib.
  bad_header[2] = 7;  // no compression method zlib knows
  EXPECT_EQ(inflated(bad_header, text), "damaged gzip data: unknown compression method");
}

struct Refused {
  std::string bytes;
  std::string reason;
};

class GzipRefusals : public testing::TestWithParam<Refused> {};

TEST_P(GzipRefusals, SayWhy) {
  std::string text;
  EXPECT_EQ(inflated(GetParam().bytes, text), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GzipRefusals,
    testing::Values(Refused{kCif, "not in gzip format"}, Refused{"", "not in gzip format"},
                    Refused{"\x1f", "not in gzip format"},
                    Refused{gzipped(kCif) + "trailing\n", "bytes after the end of the gzip data"},
                    Refused{gzipped(kCif) + "\x1f", "bytes after the end of the gzip data"}));

TEST(GzipText, MoreThanTheLimitIsAFailure) {
  std::string text;
  // The limit is inclusive: a text of exactly that size passes, and one byte less refuses it.
  EXPECT_EQ(inflated(gzipped(kCif), text, kCif.size()), std::nullopt);
  EXPECT_EQ(inflated(gzipped(kCif), text, kCif.size() - 1),
            "holds more than " + std::to_string(kCif.size() - 1) + " bytes");
  EXPECT_EQ(inflated(gzipped(std::string(1 << 20, 'x')), text, 1000), "holds more than 1000 bytes");
}

TEST(GzipText, NamesEndingInGzAreCompressed) {
  EXPECT_TRUE(lf::files::is_gzip_name("a.cif.gz"));
  EXPECT_TRUE(lf::files::is_gzip_name("dir/x.gz"));
  // Nothing would be left of this name without its suffix, so it does not count as compressed.
  EXPECT_FALSE(lf::files::is_gzip_name(".gz"));
  EXPECT_FALSE(lf::files::is_gzip_name("a.cif"));
  EXPECT_FALSE(lf::files::is_gzip_name("a.gzip"));
  EXPECT_EQ(lf::files::without_gzip_suffix("dir/a.cif.gz"), "dir/a.cif");
  EXPECT_EQ(lf::files::without_gzip_suffix("dir/a.cif"), "dir/a.cif");
}

}  // namespace
