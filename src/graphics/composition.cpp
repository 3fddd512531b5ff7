/*
 * Builds the scene from background and sprites, and puts the dimmed text window and its text over
 * a finished screen, working only on the views passed in.
 */
#include "graphics/composition.h"

#include "graphics/blit.h"
#include "graphics/dimming.h"

namespace twd3 {

void ComposeScene(ConstPixelView background, ConstPixelView spriteLayer, PixelView scene,
                  KeyColour key) {
  if (background.width == scene.width && background.height == scene.height &&
      spriteLayer.width == scene.width && spriteLayer.height == scene.height) {
    // Equal sizes allow one pass; otherwise the background must be copied before the sprites are
    // keyed onto it.
    KeyedMerge(spriteLayer, background, scene, key);
    return;
  }
  CopyAll(background, scene);
  KeyedCopy(spriteLayer, scene, 0, 0, key);
}

void OverlayTextLayer(ConstPixelView textLayer, PixelView screen) {
  KeyedCopy(textLayer, screen, 0, 0, kTextLayerKey);
}

void DrawTextWindow(PixelView screen, ConstPixelView textLayer, Rect textWindow) {
  DimRect(screen, textWindow);
  OverlayTextLayer(textLayer, screen);
}

}  // namespace twd3
