#include "save/save_point.h"

#include "app/engine_window.h"

namespace twd3 {

// Saved games arrive with the slot files; until then there is nothing to record.
void TakeSavePoint(EngineWindow&) {}

}  // namespace twd3
