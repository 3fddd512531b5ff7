#include "graphics/engine/screen_composition.h"

#include <algorithm>
#include <cstring>

#include "app/engine_window.h"

namespace twd3 {

void CopySurface(const Surface& from, Surface& to) {
  if (from.width == to.width && from.height == to.height && from.stride == to.stride) {
    std::memcpy(to.pixels.data(), from.pixels.data(), to.pixels.size());
    return;
  }
  const int w = std::min(from.width, to.width);
  const int h = std::min(from.height, to.height);
  for (int y = 0; y < h; ++y) std::memcpy(to.Row(y), from.Row(y), static_cast<size_t>(w) * 3);
}

void DimRect(Surface& surface, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, surface.width - 1);
  bottom = std::min(bottom, surface.height - 1);
  // A rectangle wholly off the picture: its far edge must not be used to address pixels.
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    uint8_t* p = surface.At(left, y);
    for (int x = left * 3; x <= right * 3 + 2; ++x, ++p) *p >>= 1;
  }
}

void KeyedCopyClipped(const Surface& from, Surface& to, int x, int y, uint8_t keyRed,
                      uint8_t keyGreen, uint8_t keyBlue) {
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(from.width, to.width - x), y1 = std::min(from.height, to.height - y);
  for (int j = y0; j < y1; ++j) {
    const uint8_t* s = from.At(x0, j);
    uint8_t* d = to.At(x + x0, y + j);
    for (int i = x0; i < x1; ++i, s += 3, d += 3) {
      if (s[0] != keyBlue || s[1] != keyGreen || s[2] != keyRed) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
  }
}

void OverlayTextLayer(EngineWindow& w) {
  KeyedCopyClipped(w.surfaces.textLayer, w.surfaces.screenSurface, 0, 0, 1, 1, 1);
}

void DrawTextWindow(EngineWindow& w) {
  const TextWindowRect& r = w.text.textWindow;
  DimRect(w.surfaces.screenSurface, r.left, r.top, r.right, r.bottom);
  OverlayTextLayer(w);
  w.PresentScreen();
}

void ComposeScene(EngineWindow& w) {
  SceneSurfaces& s = w.surfaces;
  CopySurface(s.backgroundSurface, s.sceneSurface);
  KeyedCopyClipped(s.spriteLayer, s.sceneSurface, 0, 0, static_cast<uint8_t>(s.transparentRed),
                   static_cast<uint8_t>(s.transparentGreen),
                   static_cast<uint8_t>(s.transparentBlue));
}

}  // namespace twd3
