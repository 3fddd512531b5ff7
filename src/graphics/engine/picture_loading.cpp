#include "graphics/engine/picture_loading.h"

#include "app/engine_window.h"

namespace twd3 {

void LoadPicture(EngineWindow&, const std::string&, Surface& into) { into.Release(); }

}  // namespace twd3
