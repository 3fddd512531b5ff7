#pragma once

namespace twd3 {

class EngineWindow;

// Every sprite off the layer (the key colour everywhere) and every slot's file forgotten; the
// slot rectangles stay.
void ClearSpriteLayer(EngineWindow& w);

}  // namespace twd3
