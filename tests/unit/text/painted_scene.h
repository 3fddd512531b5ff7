#pragma once

#include <cstdint>

#include "support/game_run.h"

namespace twd3::test {

inline constexpr uint32_t kScene = 0xC86440;   // the painted scene, RGB
inline constexpr uint32_t kDimmed = 0x643220;  // the same dimmed

// The pixel the player sees, as RGB.
inline uint32_t Shown(GameRun& run, int x, int y) {
  const uint8_t* p = run.Host().Client().Row(y) + x * 3;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// A picture on the screen, as a picture change would leave it, so that dimming shows.
inline void PaintScene(GameRun& run) {
  SceneSurfaces& s = run.Engine().surfaces;
  s.sceneSurface.Fill(0xC8, 0x64, 0x40);
  s.screenSurface.Fill(0xC8, 0x64, 0x40);
  run.Engine().PresentScreen();
}

}  // namespace twd3::test
