#include "engine/screen.h"

#include "engine/engine.h"
#include "graphics/blit.h"
#include "graphics/clipping.h"
#include "graphics/composition.h"

namespace twd3 {

void LayPageText(Engine& e) {
  OverlayTextLayer(e.surfaces.textLayer, e.surfaces.screenSurface);
}

void ShowTextWindow(Engine& e) {
  const TextWindowRect& r = e.text.textWindow;
  DrawTextWindow(e.surfaces.screenSurface, e.surfaces.textLayer,
                 InclusiveRect(r.left, r.top, r.right, r.bottom));
  e.PresentScreen();
}

void BuildScene(Engine& e) {
  SceneSurfaces& s = e.surfaces;
  ComposeScene(s.backgroundSurface, s.spriteLayer, s.sceneSurface, SpriteKey(s));
}

}  // namespace twd3
