// MosaicIn and MosaicOut: the same steps in opposite orders.
#include <initializer_list>

#include "engine/effects.h"
#include "engine/engine.h"
#include "engine/transitions.h"
#include "graphics/blit.h"
#include "graphics/step_clock.h"

namespace twd3 {
namespace {

// Each block takes the colour of the screenSurface pixel at its centre.
void MosaicSteps(Engine& e, std::initializer_list<int> blockSizes, uint32_t intervalMs) {
  e.script.inputReady = false;
  for (int block : blockSizes) {
    StepClock clock(e.clock);
    MosaicFill(e.surfaces.screenSurface, e.window.Client(), block);
    e.window.ShowFrame(Rect{0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
    clock.WaitMoreThan(intervalMs);
  }
}

}  // namespace

void MosaicIn(Engine& e, uint32_t intervalMs) {
  MosaicSteps(e, {160, 80, 40, 20}, intervalMs);
  e.PresentScreen();
  e.clock.Sleep(kClosingPauseMs);
}

void MosaicOut(Engine& e, uint32_t intervalMs) {
  MosaicSteps(e, {20, 40, 80, 160}, intervalMs);
  e.clock.Sleep(kClosingPauseMs);
}

}  // namespace twd3
