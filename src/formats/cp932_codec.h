#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/sjis.h"

namespace twd3 {

// Code page 932 to and from UTF-8 two ways: through the C library's iconv (glibc's, the native
// program's) and through tables made from glibc's converter (formats/cp932_table.h), for a C
// library with no CP932 of its own (emscripten's). Both give the same bytes for every input: a
// byte sequence that does not convert becomes `bad` and the conversion goes on one byte later
// (decoding) or one UTF-8 sequence later (encoding).
std::string Cp932ToUtf8ByIconv(std::string_view cp932, std::string_view bad);
std::string Utf8ToCp932ByIconv(std::string_view utf8, std::string_view bad);
Cp932Conversion Utf8ToCp932StrictByIconv(std::span<const uint8_t> utf8);

std::string Cp932ToUtf8ByTable(std::string_view cp932, std::string_view bad);
std::string Utf8ToCp932ByTable(std::string_view utf8, std::string_view bad);
Cp932Conversion Utf8ToCp932StrictByTable(std::span<const uint8_t> utf8);

}  // namespace twd3
