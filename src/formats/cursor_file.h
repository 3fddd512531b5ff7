#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace twd3 {

// One picture of a Windows cursor file, ready for the window system.
struct CursorImage {
  static constexpr int kMaxSide = 256;

  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  // Rows top-down, one 0xAARRGGBB value per pixel, alpha not premultiplied.
  std::vector<uint32_t> argb;
};

// Reads a .cur file (a cursor directory whose images are DIBs with an AND mask, or PNGs) and
// returns the image nearest the usual 32x32 cursor size. Any malformed or unsupported file gives
// nullopt; nothing is read outside `data`.
std::optional<CursorImage> ParseCursorFile(std::span<const uint8_t> data);

}  // namespace twd3
