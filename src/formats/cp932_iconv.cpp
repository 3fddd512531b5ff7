#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "formats/cp932_codec.h"

namespace twd3 {
namespace {

// One conversion with a fallback for bytes the converter rejects.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view bad,
                    size_t badInputBytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut at the end): skip the offending input.
      out.append(bad);
      size_t skip = std::min(srcLeft, badInputBytes);
      if (from[0] == 'U') {
        // Skip one whole UTF-8 sequence.
        unsigned char lead = static_cast<unsigned char>(*src);
        skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        skip = std::min(skip, srcLeft);
      }
      src += skip;
      srcLeft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

size_t Utf8Length(uint8_t lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

std::string Cp932ToUtf8ByIconv(std::string_view cp932, std::string_view bad) {
  return Convert("UTF-8", "CP932", cp932, bad, 1);
}

std::string Utf8ToCp932ByIconv(std::string_view utf8, std::string_view bad) {
  return Convert("CP932", "UTF-8", utf8, bad, 1);
}

Cp932Conversion Utf8ToCp932StrictByIconv(std::span<const uint8_t> utf8) {
  Cp932Conversion result;
  size_t skip = 0;
  if (utf8.size() >= 3 && utf8[0] == 0xEF && utf8[1] == 0xBB && utf8[2] == 0xBF) skip = 3;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    result.badOffset = static_cast<int64_t>(skip);
    return result;
  }
  // No character grows: a CP932 character is never longer than its UTF-8 form.
  result.bytes.resize(utf8.size() - skip);
  char* src = reinterpret_cast<char*>(const_cast<uint8_t*>(utf8.data() + skip));
  size_t srcLeft = utf8.size() - skip;
  char* dst = reinterpret_cast<char*>(result.bytes.data());
  size_t dstLeft = result.bytes.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) continue;
    const int64_t at = reinterpret_cast<uint8_t*>(src) - utf8.data();
    result.badOffset = at;
    const size_t len = std::min(Utf8Length(static_cast<uint8_t>(*src)), srcLeft);
    result.badCharacter.assign(src, len);
    break;
  }
  iconv_close(cd);
  result.bytes.resize(dst - reinterpret_cast<char*>(result.bytes.data()));
  return result;
}

}  // namespace twd3
