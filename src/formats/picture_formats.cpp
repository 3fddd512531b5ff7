#include "formats/picture_formats.h"

#include <cstring>
#include <string>

#include "formats/bmp_reader.h"
#include "formats/bytes.h"
#include "formats/image_decoders.h"

namespace twd3 {

namespace {

constexpr PictureFormat kFormats[] = {
    {"JPEG", {"\xff\xd8\xff"}, {"jpeg", "jpg"}, "Ifjpeg.spi", DecodeJpegFrom},
    {"GIF", {"GIF87a", "GIF89a"}, {"gif"}, "Ifgif.spi", DecodeGifFrom},
    {"PNG", {"\x89PNG\r\n\x1a\n"}, {"png"}, "Ifpng.spi", DecodePngFrom},
    {"BMP", {"BM"}, {"bmp"}, "Ifbmp.spi", ReadBmpFrom},
};

}  // namespace

std::span<const PictureFormat> PictureFormats() {
  return kFormats;
}

const PictureFormat* FormatOfBytes(std::span<const uint8_t> bytes) {
  for (const PictureFormat& format : kFormats) {
    for (std::string_view magic : format.signatures) {
      if (!magic.empty() && bytes.size() >= magic.size() &&
          std::memcmp(bytes.data(), magic.data(), magic.size()) == 0) {
        return &format;
      }
    }
  }
  return nullptr;
}

const PictureFormat* FormatOfPlugin(std::string_view pluginFile) {
  const size_t slash = pluginFile.find_last_of("\\/");
  if (slash != std::string_view::npos) pluginFile.remove_prefix(slash + 1);
  const std::string lower = AsciiLower(pluginFile);
  for (const PictureFormat& format : kFormats) {
    for (std::string_view word : format.pluginWords) {
      if (!word.empty() && lower.find(word) != std::string::npos) return &format;
    }
  }
  return nullptr;
}

}  // namespace twd3
