#include "graphics/scene_surfaces.h"

namespace twd3 {

void SceneSurfaces::CreateAll() {
  for (Surface* s : {&backgroundSurface, &spriteLayer, &spriteWorkSurface, &sceneSurface,
                     &screenSurface, &textLayer}) {
    *s = Surface::Create(kWidth, kHeight);
  }
}

void SceneSurfaces::ReleaseAll() {
  for (Surface* s : {&backgroundSurface, &spriteLayer, &spriteWorkSurface, &sceneSurface,
                     &screenSurface, &textLayer, &cursorPictures[0], &cursorPictures[1]}) {
    s->Release();
  }
}

}  // namespace twd3
