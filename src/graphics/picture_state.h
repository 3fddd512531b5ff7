#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace twd3 {

// One of the ten sprite slots: where its picture stands on the sprite layer.
struct SpriteSlot {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  std::string file;
};

// What the picture commands remember besides the surfaces themselves.
struct PictureState {
  std::string backgroundName;
  std::array<SpriteSlot, 10> sprites;
  int32_t tintFilterOn = 0;
  int32_t tintRed = 255;
  int32_t tintGreen = 255;
  int32_t tintBlue = 255;
  int32_t archiveMode = 0;
  std::string archiveFileName;
};

}  // namespace twd3
