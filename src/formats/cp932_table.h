#pragma once

#include <cstddef>
#include <cstdint>

namespace twd3 {

// glibc's CP932, tabled by tools/web/make_cp932_table at build time.
// A byte alone: its code point, or 0xFFFF when it does not decode alone (a lead byte, a gap).
extern const char16_t kCp932Single[256];
// A lead byte 0x80..0xFF and a trail byte: the code point, or 0 when the pair does not decode.
extern const char16_t kCp932Double[128][256];
// Every code point with a CP932 form, in order of code point: its bytes, `length` of them (one,
// two as lead << 8 | trail, or none for those the converter drops, the language tags).
struct Cp932Encoding {
  uint32_t codePoint;
  uint16_t bytes;
  uint8_t length;
};
extern const Cp932Encoding kCp932Encodings[];
extern const size_t kCp932EncodingCount;

}  // namespace twd3
