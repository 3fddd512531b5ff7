#include "formats/sjis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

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

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToSjis(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", 1);
}

}  // namespace twd3

namespace twd3 {
namespace {

constexpr bool IsSjisTrail(uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

size_t Utf8Length(uint8_t lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

bool IsValidUtf8(std::span<const uint8_t> bytes, int* longest) {
  int most = 1;
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (bytes[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    most = std::max(most, static_cast<int>(len));
    i += len;
  }
  if (longest) *longest = most;
  return true;
}

bool IsValidSjis(std::span<const uint8_t> bytes) {
  const size_t n = bytes.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    if (!IsSjisLead(b) || i + 1 >= n || !IsSjisTrail(bytes[i + 1])) return false;
    ++i;
  }
  return true;
}

bool IsUtf8Scenario(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return true;
  // Shift_JIS text fails the UTF-8 test at its first Japanese character, so this is quick.
  int longest = 1;
  if (!IsValidUtf8(bytes, &longest) || longest == 1) return false;
  // Short Japanese UTF-8 is often valid Shift_JIS too, but Shift_JIS text practically never forms
  // three-byte UTF-8 sequences: its kana lead bytes (0x82, 0x83) are UTF-8 continuation bytes.
  return longest >= 3 || !IsValidSjis(bytes);
}

Cp932Conversion Utf8ToCp932Strict(std::span<const uint8_t> utf8) {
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

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace twd3
