/*
 * Connects the window's surfaces and key colour to the plain composition routines. ComposeScene
 * fills sceneSurface, while the text functions draw on screenSurface; only DrawTextWindow also
 * presents.
 */
#include "graphics/engine/screen_composition.h"

#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/clipping.h"
#include "graphics/composition.h"

namespace twd3 {

KeyColour SpriteKey(const SceneSurfaces& s) {
  return {s.transparentRed, s.transparentGreen, s.transparentBlue};
}

void OverlayTextLayer(EngineWindow& w) {
  twd3::OverlayTextLayer(w.surfaces.textLayer, w.surfaces.screenSurface);
}

void DrawTextWindow(EngineWindow& w) {
  const TextWindowRect& r = w.text.textWindow;
  twd3::DrawTextWindow(w.surfaces.screenSurface, w.surfaces.textLayer,
                       InclusiveRect(r.left, r.top, r.right, r.bottom));
  w.PresentScreen();
}

void ComposeScene(EngineWindow& w) {
  SceneSurfaces& s = w.surfaces;
  twd3::ComposeScene(s.backgroundSurface, s.spriteLayer, s.sceneSurface, SpriteKey(s));
}

}  // namespace twd3
