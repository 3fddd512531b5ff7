// Writes the CP932 tables of formats/cp932_table.h as C++, taken from glibc's converter: every
// one- and two-byte code decoded, every code point encoded. Built
// and run on the build machine, so the web build converts exactly as the native program does.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The one code point `bytes` decode to whole, or -1.
long Decode(iconv_t cd, const unsigned char* bytes, size_t length) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2];
  std::memcpy(in, bytes, length);
  unsigned char out[16];
  char* src = in;
  size_t srcLeft = length;
  char* dst = reinterpret_cast<char*>(out);
  size_t dstLeft = sizeof out;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) {
    return -1;
  }
  if (sizeof out - dstLeft != 4) return -1;
  return long{out[0]} << 24 | long{out[1]} << 16 | long{out[2]} << 8 | out[3];
}

// The CP932 bytes of `cp`, as lead << 8 | trail or a single byte, and how many (0: the converter
// drops it); false when it has none.
bool Encode(iconv_t cd, uint32_t cp, unsigned* bytes, unsigned* length) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  unsigned char in[4] = {static_cast<unsigned char>(cp >> 24), static_cast<unsigned char>(cp >> 16),
                         static_cast<unsigned char>(cp >> 8), static_cast<unsigned char>(cp)};
  unsigned char out[8];
  char* src = reinterpret_cast<char*>(in);
  size_t srcLeft = 4;
  char* dst = reinterpret_cast<char*>(out);
  size_t dstLeft = sizeof out;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  *length = static_cast<unsigned>(sizeof out - dstLeft);
  if (*length > 2) return false;
  *bytes = *length == 0 ? 0 : *length == 1 ? out[0] : unsigned{out[0]} << 8 | out[1];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !std::freopen(argv[1], "w", stdout)) {
    std::fprintf(stderr, "usage: make_cp932_table OUTPUT.cpp\n");
    return 2;
  }
  iconv_t decoder = iconv_open("UTF-32BE", "CP932");
  iconv_t encoder = iconv_open("CP932", "UTF-32BE");
  if (decoder == reinterpret_cast<iconv_t>(-1) || encoder == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "make_cp932_table: this C library has no CP932 converter\n");
    return 1;
  }
  std::printf("// Made by tools/web/make_cp932_table from glibc's CP932 converter.\n");
  std::printf("#include \"formats/cp932_table.h\"\n\nnamespace twd3 {\n\n");
  std::printf("const char16_t kCp932Single[256] = {");
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const long cp = Decode(decoder, &byte, 1);
    std::printf("%s0x%04lX,", b % 12 ? " " : "\n    ", cp < 0 ? 0xFFFFL : cp);
  }
  std::printf("\n};\n\n");
  // Two-byte codes by lead byte 0x80..0xFF and trail byte 0x00..0xFF; 0 where none decodes.
  std::printf("const char16_t kCp932Double[128][256] = {");
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    std::printf("\n  {");
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                     static_cast<unsigned char>(trail)};
      const long cp = Decode(decoder, pair, 2);
      std::printf("%s0x%04lX,", trail % 12 ? " " : "\n    ", cp < 0 || cp > 0xFFFF ? 0L : cp);
    }
    std::printf("\n  },");
  }
  std::printf("\n};\n\n");
  struct Entry {
    uint32_t cp;
    unsigned bytes;
    unsigned length;
  };
  std::vector<Entry> encoded;
  for (uint32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    Entry entry{cp, 0, 0};
    if (Encode(encoder, cp, &entry.bytes, &entry.length)) encoded.push_back(entry);
  }
  std::printf("const Cp932Encoding kCp932Encodings[%zu] = {", encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    std::printf("%s{0x%04X, 0x%04X, %u},", i % 5 ? " " : "\n    ", encoded[i].cp, encoded[i].bytes,
                encoded[i].length);
  }
  std::printf("\n};\nconst size_t kCp932EncodingCount = %zu;\n\n}  // namespace twd3\n",
              encoded.size());
  iconv_close(decoder);
  iconv_close(encoder);
  return std::fclose(stdout) == 0 ? 0 : 1;
}
