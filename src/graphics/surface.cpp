#include "graphics/surface.h"

#include <cstring>

#include "platform/image_decoders.h"

namespace twd3 {

Surface Surface::Create(int width, int height) {
  Surface s;
  if (!PictureSizeAllowed(width, height)) return s;
  s.width = width;
  s.height = height;
  s.stride = (width * 3 + 3) & ~3;
  s.pixels.assign(static_cast<size_t>(s.stride) * height, 0);
  return s;
}

void Surface::Fill(uint8_t red, uint8_t green, uint8_t blue) {
  if (Empty()) return;
  // Fill the first row pixel by pixel, then copy it: the rows are identical.
  uint8_t* first = Row(0);
  for (int x = 0; x < width; ++x) {
    first[x * 3] = blue;
    first[x * 3 + 1] = green;
    first[x * 3 + 2] = red;
  }
  for (int y = 1; y < height; ++y) std::memcpy(Row(y), first, static_cast<size_t>(width) * 3);
}

}  // namespace twd3
