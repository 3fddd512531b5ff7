#include "engine/save_point.h"

#include "engine/engine.h"

namespace twd3 {

// Saved games arrive with the slot files; until then there is nothing to record.
void TakeSavePoint(Engine&) {}

}  // namespace twd3
