// Picture files of every kind: the bitmap reader, the three decoders, and drawing whatever they
// produce onto a screen-sized surface.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formats/bmp_reader.h"
#include "formats/image_decoders.h"
#include "graphics/blit.h"
#include "graphics/keyed_copy.h"
#include "graphics/surface.h"

namespace {

void Draw(const twd3::Surface& picture) {
  static twd3::Surface screen = twd3::Surface::Create(640, 480);
  twd3::DrawTo(picture, screen, 0, 0, picture.width + 3, picture.height - 2);
  twd3::KeyedCopy(picture, screen, -picture.width / 2, 479 - picture.height / 2, {255, 0, 255});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (std::optional<twd3::Picture> bmp = twd3::ReadBmp(bytes)) {
    Draw(twd3::Surface(std::move(*bmp)));
  }
  twd3::DecodeJpeg(bytes);
  twd3::DecodeGif(bytes);
  twd3::DecodePng(bytes);
  twd3::Surface plugin;
  if (plugin.LoadWithPlugin(std::vector<uint8_t>(data, data + size), "Ifjpeg.spi") ==
      twd3::LoadResult::kLoaded) {
    Draw(plugin);
  }
  return 0;
}
