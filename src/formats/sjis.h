#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

// Whether `b` begins a two-byte Shift_JIS character (code page 932's lead bytes).
constexpr bool IsSjisLead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Shift_JIS (code page 932, vendor rows included) to UTF-8. Bytes that do not convert become
// U+FFFD, so any input gives printable text.
std::string SjisToUtf8(std::string_view sjis);
// Appends the code point `cp` (at most U+10FFFF) to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// UTF-8 to code page 932; characters without a CP932 form become "?".
std::string Utf8ToSjis(std::string_view utf8);

// Whether a scenario file's bytes are UTF-8 rather than Shift_JIS: a UTF-8 byte-order mark, or
// text that is valid UTF-8 with a character of three or more bytes (all kana and kanji), or valid
// UTF-8 with two-byte characters only that is not valid Shift_JIS (every lead byte followed by a
// trail byte, no byte that Shift_JIS never uses alone).
bool IsUtf8Scenario(std::span<const uint8_t> bytes);
// `longest`: the length in bytes of the longest character (1 for ASCII).
bool IsValidUtf8(std::span<const uint8_t> bytes, int* longest = nullptr);
bool IsValidSjis(std::span<const uint8_t> bytes);

// UTF-8 (a leading byte-order mark dropped) to code page 932, every character or none.
struct Cp932Conversion {
  std::vector<uint8_t> bytes;
  // The byte offset in the input of the first character CP932 cannot hold, or -1.
  int64_t badOffset = -1;
  // That character, as UTF-8.
  std::string badCharacter;
};
Cp932Conversion Utf8ToCp932Strict(std::span<const uint8_t> utf8);

}  // namespace twd3
