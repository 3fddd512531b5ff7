#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/keyed_copy.h"
#include "graphics/surface.h"

namespace twd3 {

// The engine's fixed set of 640x480 pictures a frame is composed from.
struct SceneSurfaces {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  Surface backgroundSurface;
  Surface spriteLayer;
  Surface spriteWorkSurface;
  Surface sceneSurface;
  Surface screenSurface;
  Surface textLayer;
  std::array<Surface, 2> cursorPictures;

  // Sprites and cursors: pixels of exactly this colour are transparent.
  int32_t transparentRed = 255;
  int32_t transparentGreen = 0;
  int32_t transparentBlue = 255;
  int32_t transRange = 0;

  // Black pictures, held in `memory` (what ReleaseAll gave back) as far as it goes.
  void CreateAll(std::vector<std::vector<uint8_t>> memory = {});
  // Empties every picture and gives back the memory the six scene pictures held (when it is
  // just their size).
  std::vector<std::vector<uint8_t>> ReleaseAll();
};

// The sprite key colour of the scene.
inline KeyColour SpriteKey(const SceneSurfaces& s) {
  return {s.transparentRed, s.transparentGreen, s.transparentBlue};
}

}  // namespace twd3
