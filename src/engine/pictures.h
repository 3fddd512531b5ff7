#pragma once

#include <string>

#include "graphics/picture_state.h"
#include "graphics/surface.h"

namespace twd3 {

class Engine;

// Loads a picture file named by the scenario into `into` (released first); empty when nothing
// could be loaded.
void LoadPicture(Engine& e, const std::string& name, Surface& into);

// Draws the picture `file` into the slot's rectangle of the sprite layer: the picture 1:1 from its
// corner on a field of the key colour, keyed over the layer. A picture that does not load adds
// nothing (false).
bool PutSprite(Engine& e, const SpriteSlot& slot, const std::string& file);

// Every sprite off the layer (the key colour everywhere) and every slot's file forgotten; the
// slot rectangles stay.
void ClearSpriteLayer(Engine& e);

}  // namespace twd3
