// The tables the web build converts CP932 with against glibc's converter, over every code.
#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>

#include "formats/cp932_codec.h"

namespace twd3 {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(Cp932Table, DecodesEveryOneAndTwoByteCodeAsGlibc) {
  for (int a = 0; a < 256; ++a) {
    const std::string one = Bytes({a});
    ASSERT_EQ(Cp932ToUtf8ByTable(one, "?"), Cp932ToUtf8ByIconv(one, "?")) << a;
    for (int b = 0; b < 256; ++b) {
      const std::string two = Bytes({a, b});
      ASSERT_EQ(Cp932ToUtf8ByTable(two, "?"), Cp932ToUtf8ByIconv(two, "?")) << a << " " << b;
    }
  }
}

TEST(Cp932Table, EncodesEveryCodePointAsGlibc) {
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    std::string utf8;
    AppendUtf8(utf8, cp);
    ASSERT_EQ(Utf8ToCp932ByTable(utf8, "?"), Utf8ToCp932ByIconv(utf8, "?")) << uint32_t{cp};
  }
}

// Malformed UTF-8 and text around it: each stops the converters at the same place.
TEST(Cp932Table, MalformedUtf8AsGlibc) {
  const std::string cases[] = {
      Bytes({0x80}),
      Bytes({0xC0, 0x80}),
      Bytes({0xE3, 0x41, 0x42, 0x43}),
      Bytes({0xE3, 0x81}),
      Bytes({0xED, 0xA0, 0x80}),
      Bytes({0xF4, 0x90, 0x80, 0x80}),
      Bytes({0xFF, 0x41}),
      Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),
      "a" + Bytes({0xE3, 0x81, 0x82}) + Bytes({0xF0, 0x9F, 0x98, 0x80}) + "b",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(Utf8ToCp932ByTable(text, "?"), Utf8ToCp932ByIconv(text, "?"));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    const Cp932Conversion table = Utf8ToCp932StrictByTable(bytes);
    const Cp932Conversion glibc = Utf8ToCp932StrictByIconv(bytes);
    EXPECT_EQ(table.badOffset, glibc.badOffset);
    EXPECT_EQ(table.badCharacter, glibc.badCharacter);
    EXPECT_EQ(table.bytes, glibc.bytes);
  }
  const std::string bom = Bytes({0xEF, 0xBB, 0xBF}) + "x" + Bytes({0xE2, 0x82, 0xAC});
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(bom.data()), bom.size());
  EXPECT_EQ(Utf8ToCp932StrictByTable(bytes).bytes, Utf8ToCp932StrictByIconv(bytes).bytes);
  EXPECT_EQ(Utf8ToCp932StrictByTable(bytes).badOffset, Utf8ToCp932StrictByIconv(bytes).badOffset);
}

}  // namespace
}  // namespace twd3
