#include "engine/transitions.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/engine.h"
#include "graphics/blend_table.h"
#include "graphics/blit.h"
#include "graphics/pixel_view.h"
#include "graphics/step_clock.h"

namespace twd3 {
namespace {

constexpr int kWidth = SceneSurfaces::kWidth;
constexpr int kHeight = SceneSurfaces::kHeight;

enum class Lines { kColumns, kRows };

// Copies the listed columns (or rows) of screenSurface to the window and shows them.
void ShowLines(Engine& e, Lines kind, const std::vector<int>& lines) {
  if (lines.empty()) return;
  const int extent = kind == Lines::kColumns ? kWidth : kHeight;
  ConstPixelView screen(e.surfaces.screenSurface);
  PixelView client(e.window.Client());
  int first = extent, last = -1;
  for (int line : lines) {
    if (line < 0 || line >= extent) continue;
    CopyRect(screen, client,
             kind == Lines::kColumns ? Rect{line, 0, line + 1, kHeight}
                                     : Rect{0, line, kWidth, line + 1});
    first = std::min(first, line);
    last = std::max(last, line);
  }
  if (last < first) return;
  e.window.ShowClient(kind == Lines::kColumns ? Rect{first, 0, last + 1, kHeight}
                                              : Rect{0, first, kWidth, last + 1});
}

// 32 passes; pass i shows lines i, i + 32, i + 64, …
void RevealLines(Engine& e, Lines kind) {
  constexpr int kStride = 32;
  constexpr uint32_t kStepMs = 10;
  const int extent = kind == Lines::kColumns ? kWidth : kHeight;
  std::vector<int> lines;
  for (int i = 0; i < kStride; ++i) {
    StepClock clock(e.clock);
    lines.clear();
    for (int line = i; line < extent; line += kStride) lines.push_back(line);
    ShowLines(e, kind, lines);
    clock.WaitMoreThan(kStepMs);
  }
  e.clock.Sleep(kClosingPauseMs);
}

// While the counter is below 16 the wave is still entering: step s shows s, s + 15, … s + 15s.
// After that every step shows 16 lines one stripe apart and the counter jumps 15 ahead. Lines
// past the picture's edge draw nothing.
void RevealWave(Engine& e, Lines kind) {
  constexpr int kStripe = 16;
  constexpr uint32_t kStepMs = 15;
  const int end = (kind == Lines::kColumns ? kWidth : kHeight) - kStripe;
  std::vector<int> lines;
  for (int s = 0; s < end; ++s) {
    StepClock clock(e.clock);
    lines.clear();
    if (s < kStripe) {
      for (int k = 0; k <= s; ++k) lines.push_back(s + (kStripe - 1) * k);
    } else {
      for (int k = 0; k < kStripe; ++k) lines.push_back(s + kStripe * k);
      s += kStripe - 2;
    }
    ShowLines(e, kind, lines);
    clock.WaitMoreThan(kStepMs);
  }
  e.clock.Sleep(kClosingPauseMs);
}

struct CellOffset {
  int x;  // right of the cell's left column
  int y;  // up from the cell's bottom row
};

// The order a 6x6 cell fills in: an inward spiral from the bottom-left corner.
constexpr std::array<CellOffset, 36> kSpiralOrder = {{
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {4, 5},
    {3, 5}, {2, 5}, {1, 5}, {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1},
    {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {1, 4}, {1, 3}, {1, 2}, {2, 2}, {3, 2}, {3, 3}, {2, 3},
}};

// One pixel of a cell whose bottom-left pixel is (left, bottom), from `source` to `screen`. The
// cells of the last column may reach past the picture's right edge; that part is skipped.
void CopyCellPixel(ConstPixelView source, PixelView screen, int left, int bottom,
                   CellOffset offset) {
  const int x = left + offset.x, y = bottom - offset.y;
  if (x < 0 || y < 0 || x >= source.width || x >= screen.width || y >= source.height ||
      y >= screen.height) {
    return;
  }
  const uint8_t* s = source.At(x, y);
  uint8_t* d = screen.At(x, y);
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
}

}  // namespace

void RevealColumns(Engine& e) {
  RevealLines(e, Lines::kColumns);
}
void RevealRows(Engine& e) {
  RevealLines(e, Lines::kRows);
}
void RevealColumnWave(Engine& e) {
  RevealWave(e, Lines::kColumns);
}
void RevealRowWave(Engine& e) {
  RevealWave(e, Lines::kRows);
}

void RevealSpiral(Engine& e, const Surface& source) {
  constexpr int kCell = 6;
  const ConstPixelView from(source);
  const PixelView screen(e.surfaces.screenSurface);
  for (const CellOffset& offset : kSpiralOrder) {
    StepClock clock(e.clock);
    for (int top = 0; top < kHeight; top += kCell) {
      for (int left = 0; left < kWidth; left += kCell) {
        CopyCellPixel(from, screen, left, top + kCell - 1, offset);
      }
    }
    e.PresentFrame();
    clock.WaitForTick();
  }
  e.clock.Sleep(kClosingPauseMs);
}

void RevealDissolve(Engine& e, const Surface& source) {
  constexpr int kCell = 5;
  constexpr int kPixels = kCell * kCell;
  std::array<CellOffset, kPixels> order;
  for (int k = 0; k < kPixels; ++k) order[k] = {k / kCell, k % kCell};
  for (int n = 0; n < kPixels; ++n) {
    const int a = e.random.Next() % kPixels;
    const int b = e.random.Next() % kPixels;
    std::swap(order[a], order[b]);
  }
  const ConstPixelView from(source);
  const PixelView screen(e.surfaces.screenSurface);
  for (int i = 0; i < kPixels; ++i) {
    StepClock clock(e.clock);
    // Cell corners count up from the picture's bottom row; the start in the order differs from
    // cell to cell, so the 25 steps still give each cell all its pixels.
    for (int up = 0; up < kHeight; up += kCell) {
      for (int left = 0; left < kWidth; left += kCell) {
        CopyCellPixel(from, screen, left, kHeight - 1 - up, order[(i + left + 2 * up) % kPixels]);
      }
    }
    e.PresentFrame();
    clock.WaitForTick();
  }
  e.clock.Sleep(kClosingPauseMs);
}

void Crossfade(Engine& e, int32_t divisor) {
  // Unsigned, as the step is computed: a negative divisor is a huge one.
  const uint64_t d = divisor == 0 ? 1 : static_cast<uint32_t>(divisor);
  const Surface previous = e.surfaces.screenSurface;
  uint64_t a = 0;
  for (;;) {
    StepClock clock(e.clock);
    CrossfadeFrame(e.surfaces.sceneSurface, previous, e.surfaces.screenSurface,
                   static_cast<int>(a));
    e.PresentFrame();
    if (a == 255) break;
    a = std::min<uint64_t>(255, a + clock.Elapsed() / d + 1);
  }
  e.clock.Sleep(kClosingPauseMs);
}

}  // namespace twd3
