// The shakes and the zoom; the mosaics are in mosaic.cpp.
#include "graphics/engine/effects.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/engine/step_clock.h"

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

void Shake(EngineWindow& w, int32_t n, bool horizontal) {
  static constexpr std::array<ShakePhase, 4> kPhases = {{
      {+1, 3, {0, 3, 6}},
      {+1, 4, {9, 6, 3, 0}},
      {-1, 3, {0, 3, 6}},
      {-1, 4, {9, 6, 3, 0}},
  }};
  constexpr uint32_t kPhaseMs = 1;
  w.script.inputReady = false;
  const int64_t extent = horizontal ? kWidth : kHeight;
  // A shake holds the window while it runs: past kMaxShakeRounds (8 ms each) it would look frozen,
  // so longer ones are cut to that many rounds, ending as every shake does.
  constexpr int64_t kMaxShakeRounds = 1000;
  for (int64_t k = std::min<int64_t>(int64_t{n} + 1, kMaxShakeRounds); k >= 1; --k) {
    for (const ShakePhase& phase : kPhases) {
      StepClock clock(w.host);
      for (int i = 0; i < phase.count; ++i) {
        const int m = phase.offsets[i];
        // Past a whole picture the wrap-around starts over.
        const int d = static_cast<int>(phase.direction * (k * m % extent));
        CopyWrapped(w.surfaces.screenSurface, w.host.Client(), horizontal ? d : 0,
                    horizontal ? 0 : d);
        w.host.ShowClient(kWholeWindow);
      }
      clock.WaitMoreThan(kPhaseMs);
    }
  }
  w.host.Sleep(kClosingPauseMs);
}

}  // namespace

void ShakeVertical(EngineWindow& w, int32_t n) {
  Shake(w, n, false);
}
void ShakeHorizontal(EngineWindow& w, int32_t n) {
  Shake(w, n, true);
}

void ZoomInOut(EngineWindow& w, int x, int y) {
  constexpr uint32_t kStepMs = 100;
  constexpr uint32_t kTurnMs = 100;
  const int px = x * 64 / 20, py = y * 48 / 20;
  // At step c the source is (20 - c) twentieths of the picture, its corner c × (px, py): the
  // point 20 × (px, py) maps onto itself.
  auto draw = [&](int c) {
    StepClock clock(w.host);
    const Rect source{c * px, c * py, c * px + (20 - c) * 32, c * py + (20 - c) * 24};
    StretchCopy(w.surfaces.screenSurface, source, w.host.Client(), kWholeWindow);
    w.host.ShowClient(kWholeWindow);
    clock.WaitMoreThan(kStepMs);
  };
  for (int c : {0, 2, 4, 6, 8, 10, 12, 14, 15, 16, 17, 18, 19}) draw(c);
  w.host.Sleep(kTurnMs);
  for (int c : {19, 18, 17, 16, 15, 14, 13, 12, 10, 8, 6, 4, 2, 0}) draw(c);
}

}  // namespace twd3
