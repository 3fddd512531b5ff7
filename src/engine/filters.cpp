#include "engine/filters.h"

#include "engine/engine.h"
#include "graphics/blit.h"
#include "graphics/pixel_filters.h"

namespace twd3 {

void ApplyTint(Engine& e, int red, int green, int blue) {
  ApplyTintPixels(e.surfaces.sceneSurface, red, green, blue);
  CopyAll(e.surfaces.sceneSurface, e.surfaces.screenSurface);
}

void ApplyTintIfOn(Engine& e) {
  if (e.pictures.tintFilterOn) {
    ApplyTint(e, e.pictures.tintRed, e.pictures.tintGreen, e.pictures.tintBlue);
  }
}

void ApplyNegative(Engine& e) {
  InvertPixels(e.surfaces.sceneSurface);
  CopyAll(e.surfaces.sceneSurface, e.surfaces.screenSurface);
  e.PresentScreen();
}

}  // namespace twd3
