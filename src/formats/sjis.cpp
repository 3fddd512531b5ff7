#include "formats/sjis.h"

#include <algorithm>

#include "formats/cp932_codec.h"

namespace twd3 {

// Emscripten's iconv has no CP932: there the tables made from glibc's converter stand in.
std::string SjisToUtf8(std::string_view sjis) {
#ifdef __EMSCRIPTEN__
  return Cp932ToUtf8ByTable(sjis, "\xEF\xBF\xBD");
#else
  return Cp932ToUtf8ByIconv(sjis, "\xEF\xBF\xBD");
#endif
}

std::string Utf8ToSjis(std::string_view utf8) {
#ifdef __EMSCRIPTEN__
  return Utf8ToCp932ByTable(utf8, "?");
#else
  return Utf8ToCp932ByIconv(utf8, "?");
#endif
}

}  // namespace twd3

namespace twd3 {
namespace {

constexpr bool IsSjisTrail(uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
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
#ifdef __EMSCRIPTEN__
  return Utf8ToCp932StrictByTable(utf8);
#else
  return Utf8ToCp932StrictByIconv(utf8);
#endif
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
