#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twd3 {

// No picture may be larger than this, whatever its file claims: checked before allocating.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr uint64_t kMaxPictureBytes = uint64_t{256} << 20;

// True when a width x height picture of 24-bit rows fits the limits above.
bool PictureSizeAllowed(int64_t width, int64_t height);

// A device-independent picture: rows stored bottom-up, each padded to a multiple of four bytes,
// three bytes per pixel (blue, green, red). Callers address pixels by image coordinates, (0, 0)
// being the top-left corner. Every decoder fills this, and the engine's surfaces are made of it.
struct Picture {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> pixels;

  // Black, or empty when the size is not positive or beyond what any picture may have. The
  // pixels are held in `memory` when it is large enough (its pages are then not touched afresh).
  static Picture Create(int width, int height, std::vector<uint8_t> memory = {});

  bool Empty() const { return pixels.empty(); }

  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(height - 1 - y) * stride; }
  const uint8_t* Row(int y) const {
    return pixels.data() + static_cast<size_t>(height - 1 - y) * stride;
  }
  uint8_t* At(int x, int y) { return Row(y) + x * 3; }
  const uint8_t* At(int x, int y) const { return Row(y) + x * 3; }

  void Fill(uint8_t red, uint8_t green, uint8_t blue);
};

}  // namespace twd3
