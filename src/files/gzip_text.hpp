#pragma once
// The text a gzip-compressed input holds (NAME.cif.gz, the way many collections are stored),
// for the companions and the Python module; the converter itself reads only plain text. A
// damaged or cut-short stream is a failure with its reason, never taken for the end of the text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lf::files {

inline constexpr std::string_view kGzipSuffix = ".gz";

// Whether a path names a compressed input: it ends with ".gz".
inline bool is_gzip_name(std::string_view path) {
  return path.size() > kGzipSuffix.size() && path.ends_with(kGzipSuffix);
}

// The name of a compressed input without its ".gz" ("a.cif.gz" gives "a.cif"); other names as
// they are.
inline std::string_view without_gzip_suffix(std::string_view path) {
  return is_gzip_name(path) ? path.substr(0, path.size() - kGzipSuffix.size()) : path;
}

// Replaces `text` with the bytes `compressed` holds (every gzip member in turn, as gzip -d
// reads them), at most `limit` of them. Returns the reason when that fails: not gzip data,
// damaged data, a stream cut short, bytes after the last member, or more than `limit` bytes.
std::optional<std::string> inflate_gzip(std::string_view compressed, std::size_t limit,
                                        std::string& text);

}  // namespace lf::files
