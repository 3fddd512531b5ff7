// The shakes and the zoom; the mosaics are in mosaic.cpp.
#include "engine/effects.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "engine/engine.h"
#include "graphics/blit.h"
#include "graphics/step_clock.h"

namespace twd3 {
namespace {

constexpr int kWidth = ClientFrame::kWidth;
constexpr int kHeight = ClientFrame::kHeight;
constexpr Rect kWholeWindow{0, 0, kWidth, kHeight};

struct ShakePhase {
  int direction;  // +1 down (right), -1 up (left)
  int count;
  std::array<int, 4> offsets;
};

void Shake(Engine& e, int32_t n, bool horizontal) {
  static constexpr std::array<ShakePhase, 4> kPhases = {{
      {+1, 3, {0, 3, 6}},
      {+1, 4, {9, 6, 3, 0}},
      {-1, 3, {0, 3, 6}},
      {-1, 4, {9, 6, 3, 0}},
  }};
  constexpr uint32_t kPhaseMs = 1;
  e.script.inputReady = false;
  const int64_t extent = horizontal ? kWidth : kHeight;
  // A shake holds the window while it runs: past kMaxShakeRounds (8 ms each) it would look frozen,
  // so longer ones are cut to that many rounds, ending as every shake does.
  constexpr int64_t kMaxShakeRounds = 1000;
  for (int64_t k = std::min<int64_t>(int64_t{n} + 1, kMaxShakeRounds); k >= 1; --k) {
    for (const ShakePhase& phase : kPhases) {
      StepClock clock(e.clock);
      for (int i = 0; i < phase.count; ++i) {
        const int m = phase.offsets[i];
        // Past a whole picture the wrap-around starts over.
        const int d = static_cast<int>(phase.direction * (k * m % extent));
        CopyWrapped(e.surfaces.screenSurface, e.window.Client(), horizontal ? d : 0,
                    horizontal ? 0 : d);
        e.window.ShowClient(kWholeWindow);
      }
      clock.WaitMoreThan(kPhaseMs);
    }
  }
  e.clock.Sleep(kClosingPauseMs);
}

}  // namespace

void ShakeVertical(Engine& e, int32_t n) {
  Shake(e, n, false);
}
void ShakeHorizontal(Engine& e, int32_t n) {
  Shake(e, n, true);
}

void ZoomInOut(Engine& e, int x, int y) {
  constexpr uint32_t kStepMs = 100;
  constexpr uint32_t kTurnMs = 100;
  const int px = x * 64 / 20, py = y * 48 / 20;
  // At step c the source is (20 - c) twentieths of the picture, its corner c × (px, py): the
  // point 20 × (px, py) maps onto itself.
  auto draw = [&](int c) {
    StepClock clock(e.clock);
    const Rect source{c * px, c * py, c * px + (20 - c) * 32, c * py + (20 - c) * 24};
    StretchCopy(e.surfaces.screenSurface, source, e.window.Client(), kWholeWindow);
    e.window.ShowClient(kWholeWindow);
    clock.WaitMoreThan(kStepMs);
  };
  for (int c : {0, 2, 4, 6, 8, 10, 12, 14, 15, 16, 17, 18, 19}) draw(c);
  e.clock.Sleep(kTurnMs);
  for (int c : {19, 18, 17, 16, 15, 14, 13, 12, 10, 8, 6, 4, 2, 0}) draw(c);
}

}  // namespace twd3
