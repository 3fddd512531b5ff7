#include <algorithm>

#include "formats/cp932_codec.h"
#include "formats/cp932_table.h"

namespace twd3 {
namespace {

size_t Utf8Length(uint8_t lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point of the UTF-8 sequence at the start of `in`, or -1 where glibc's decoder stops
// (a malformed, overlong, surrogate or cut sequence).
int64_t DecodeUtf8At(std::string_view in) {
  const auto lead = static_cast<uint8_t>(in[0]);
  if (lead < 0x80) return lead;
  const size_t length = Utf8Length(lead);
  if (lead < 0xC2 || lead > 0xF4 || in.size() < length) return -1;
  int64_t cp = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(in[k]);
    if ((next & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (next & 0x3F);
  }
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return -1;
  }
  return cp;
}

// The CP932 bytes of `cp` appended to `out`; false when it has none.
bool AppendCp932(std::string& out, int64_t cp) {
  if (cp < 0) return false;
  const auto* end = kCp932Encodings + kCp932EncodingCount;
  const auto* found = std::lower_bound(
      kCp932Encodings, end, cp,
      [](const Cp932Encoding& entry, int64_t value) { return int64_t{entry.codePoint} < value; });
  if (found == end || int64_t{found->codePoint} != cp) return false;
  if (found->length == 2) out += static_cast<char>(found->bytes >> 8);
  if (found->length >= 1) out += static_cast<char>(found->bytes & 0xFF);
  return true;
}

}  // namespace

std::string Cp932ToUtf8ByTable(std::string_view cp932, std::string_view bad) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2 + 4);
  for (size_t i = 0; i < cp932.size();) {
    const auto b = static_cast<uint8_t>(cp932[i]);
    if (kCp932Single[b] != 0xFFFF) {
      AppendUtf8(out, kCp932Single[b]);
      ++i;
      continue;
    }
    if (b >= 0x80 && i + 1 < cp932.size()) {
      const char16_t cp = kCp932Double[b - 0x80][static_cast<uint8_t>(cp932[i + 1])];
      if (cp != 0) {
        AppendUtf8(out, cp);
        i += 2;
        continue;
      }
    }
    out.append(bad);
    ++i;
  }
  return out;
}

std::string Utf8ToCp932ByTable(std::string_view utf8, std::string_view bad) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const std::string_view rest = utf8.substr(i);
    if (!AppendCp932(out, DecodeUtf8At(rest))) out.append(bad);
    i += std::min(Utf8Length(static_cast<uint8_t>(rest[0])), rest.size());
  }
  return out;
}

Cp932Conversion Utf8ToCp932StrictByTable(std::span<const uint8_t> utf8) {
  Cp932Conversion result;
  size_t i = 0;
  if (utf8.size() >= 3 && utf8[0] == 0xEF && utf8[1] == 0xBB && utf8[2] == 0xBF) i = 3;
  const std::string_view text(reinterpret_cast<const char*>(utf8.data()), utf8.size());
  std::string out;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    const size_t length = std::min(Utf8Length(static_cast<uint8_t>(rest[0])), rest.size());
    if (!AppendCp932(out, DecodeUtf8At(rest))) {
      result.badOffset = static_cast<int64_t>(i);
      result.badCharacter.assign(rest.substr(0, length));
      break;
    }
    i += length;
  }
  result.bytes.assign(out.begin(), out.end());
  return result;
}

}  // namespace twd3
