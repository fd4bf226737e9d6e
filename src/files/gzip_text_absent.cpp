// The stand-in for a build without zlib: compressed inputs are refused with the reason.
#include "files/gzip_text.hpp"

namespace lf::files {

std::optional<std::string> inflate_gzip(std::string_view, std::size_t, std::string& text) {
  text.clear();
  return std::string("this build reads no gzip files (it was built without zlib)");
}

}  // namespace lf::files
