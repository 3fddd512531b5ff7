#include "platform/sdl/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/frame.h"

namespace twd3 {

WindowLayout ComputeLayout(int windowW, int windowH, int barHeight, bool fullScreen, bool menuShown,
                           bool wholeOnly) {
  WindowLayout out;
  windowW = std::max(windowW, 1);
  windowH = std::max(windowH, 1);
  PixelRect area{0, 0, windowW, windowH};
  if (menuShown) {
    out.menuBar = {0, 0, windowW, std::min(barHeight, windowH)};
    if (!fullScreen) {
      area.y = out.menuBar.h;
      area.h = std::max(windowH - out.menuBar.h, 1);
    }
  }
  double scale = std::min(static_cast<double>(area.w) / ClientFrame::kWidth,
                          static_cast<double>(area.h) / ClientFrame::kHeight);
  // Whole multiples stay sharp; the window is sized to one, so only odd screens get a fraction.
  if (scale >= 1.0 && std::abs(scale - std::round(scale)) < 1e-9) scale = std::round(scale);
  if (wholeOnly && scale >= 1.0) scale = std::floor(scale);
  int w = std::max(1, static_cast<int>(std::lround(ClientFrame::kWidth * scale)));
  int h = std::max(1, static_cast<int>(std::lround(ClientFrame::kHeight * scale)));
  out.picture = {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
  return out;
}

namespace {
// What a window manager's title bar and borders usually take.
constexpr int kFrameW = 16;
constexpr int kFrameH = 40;
}  // namespace

double FittingFraction(int usableW, int usableH, int barHeight) {
  const double across = static_cast<double>(usableW - kFrameW) / ClientFrame::kWidth;
  const double down = static_cast<double>(usableH - barHeight - kFrameH) / ClientFrame::kHeight;
  // Down to a hundredth, so the window never comes out a pixel too large.
  return std::clamp(std::floor(std::min(across, down) * 100) / 100, 1.0, 8.0);
}

int FittingScale(int usableW, int usableH, int barHeight) {
  int scale = 1;
  while (scale < 8 && ClientFrame::kWidth * (scale + 1) + kFrameW <= usableW &&
         ClientFrame::kHeight * (scale + 1) + barHeight + kFrameH <= usableH) {
    ++scale;
  }
  return scale;
}

ClientPoint WindowToClient(const PixelRect& picture, int wx, int wy) {
  auto map = [](int v, int origin, int extent, int size) {
    if (extent <= 0) return 0;
    long long scaled = static_cast<long long>(v - origin) * size;
    // Floor division, so that points left of or above the picture do not round towards it.
    long long c = scaled >= 0 ? scaled / extent : -((-scaled + extent - 1) / extent);
    return static_cast<int>(std::clamp<long long>(c, 0, size - 1));
  };
  return {map(wx, picture.x, picture.w, ClientFrame::kWidth),
          map(wy, picture.y, picture.h, ClientFrame::kHeight)};
}

}  // namespace twd3
