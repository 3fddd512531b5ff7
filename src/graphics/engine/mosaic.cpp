// MosaicIn and MosaicOut: the same steps in opposite orders.
#include <initializer_list>

#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/engine/effects.h"
#include "graphics/engine/step_clock.h"
#include "graphics/engine/transitions.h"

namespace twd3 {
namespace {

// Each block takes the colour of the screenSurface pixel at its centre.
void MosaicSteps(EngineWindow& w, std::initializer_list<int> blockSizes, uint32_t intervalMs) {
  w.script.inputReady = false;
  for (int block : blockSizes) {
    StepClock clock(w.host);
    MosaicFill(w.surfaces.screenSurface, w.host.Client(), block);
    w.host.ShowClient(Rect{0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
    clock.WaitMoreThan(intervalMs);
  }
}

}  // namespace

void MosaicIn(EngineWindow& w, uint32_t intervalMs) {
  MosaicSteps(w, {160, 80, 40, 20}, intervalMs);
  w.PresentScreen();
  w.host.Sleep(kClosingPauseMs);
}

void MosaicOut(EngineWindow& w, uint32_t intervalMs) {
  MosaicSteps(w, {20, 40, 80, 160}, intervalMs);
  w.host.Sleep(kClosingPauseMs);
}

}  // namespace twd3
