#include "platform/sdl/app_icon.h"

#include <algorithm>
#include <cmath>

namespace twd3 {
namespace {

uint32_t Argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// Coverage of a rounded rectangle at pixel (x, y), sampled 4x4 for soft edges.
double RoundedCover(double x, double y, double left, double top, double right, double bottom,
                    double radius) {
  int hits = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
      if (px < left || px > right || py < top || py > bottom) continue;
      double cx = std::clamp(px, left + radius, right - radius);
      double cy = std::clamp(py, top + radius, bottom - radius);
      if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) ++hits;
    }
  }
  return hits / 16.0;
}

uint32_t Over(uint32_t under, int r, int g, int b, double alpha) {
  auto mix = [alpha](int top, uint32_t bottom) {
    return static_cast<int>(std::lround(top * alpha + static_cast<int>(bottom) * (1 - alpha)));
  };
  int a = static_cast<int>(under >> 24);
  int outA = static_cast<int>(std::lround(255 * alpha + a * (1 - alpha)));
  return Argb(outA, mix(r, (under >> 16) & 0xFF), mix(g, (under >> 8) & 0xFF),
              mix(b, under & 0xFF));
}

}  // namespace

AppIcon MakeAppIcon() {
  constexpr int n = AppIcon::kSize;
  AppIcon icon;
  icon.argb.assign(n * n, 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      uint32_t& px = icon.argb[y * n + x];
      double tile = RoundedCover(x, y, 0.5, 0.5, 31.5, 31.5, 6);
      if (tile > 0) {
        // A night-sky gradient, lighter at the top.
        int r = 30 + (31 - y) * 2, g = 40 + (31 - y) * 2, b = 110 + (31 - y) * 3;
        px = Argb(static_cast<int>(std::lround(255 * tile)), r, g, b);
      }
      double window = RoundedCover(x, y, 4, 14, 28, 28, 2.5);
      if (window > 0) px = Over(px, 245, 245, 250, window * 0.92);
      // Two lines of "text" in the message window.
      for (int line = 0; line < 2; ++line) {
        int ly = 17 + line * 4;
        int right = line == 0 ? 24 : 17;
        if (y >= ly && y < ly + 2 && x >= 7 && x < right) px = Over(px, 60, 70, 120, 1.0);
      }
      // The click-wait mark: a small downward triangle after the last line.
      int tx = x - 20, ty = y - 21;
      if (ty >= 0 && ty < 4 && tx >= ty && tx < 7 - ty) px = Over(px, 230, 70, 90, 1.0);
      // A crescent moon in the sky above the window.
      double d1 = std::hypot(x + 0.5 - 22, y + 0.5 - 7),
             d2 = std::hypot(x + 0.5 - 24.5, y + 0.5 - 5.5);
      if (d1 <= 5 && d2 > 4.2) px = Over(px, 255, 224, 130, 1.0);
    }
  }
  return icon;
}

}  // namespace twd3
