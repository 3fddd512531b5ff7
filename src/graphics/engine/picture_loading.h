#pragma once

#include <string>

#include "graphics/surface.h"

namespace twd3 {

class EngineWindow;

// Loads a picture file named by the scenario into `into` (released first); empty when nothing
// could be loaded.
void LoadPicture(EngineWindow& w, const std::string& name, Surface& into);

}  // namespace twd3
