#include "formats/picture.h"

#include <cstring>

namespace twd3 {

namespace {

size_t StrideOf(int width) {
  return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
}

}  // namespace

bool PictureSizeAllowed(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return false;
  }
  return StrideOf(static_cast<int>(width)) * static_cast<uint64_t>(height) <= kMaxPictureBytes;
}

Picture Picture::Create(int width, int height, std::vector<uint8_t> memory) {
  Picture p;
  if (!PictureSizeAllowed(width, height)) return p;
  p.width = width;
  p.height = height;
  p.stride = static_cast<int>(StrideOf(width));
  p.pixels = std::move(memory);
  p.pixels.assign(static_cast<size_t>(p.stride) * height, 0);
  return p;
}

void Picture::Fill(uint8_t red, uint8_t green, uint8_t blue) {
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
