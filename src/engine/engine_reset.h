#pragma once

namespace twd3 {

class Engine;

// Starts a new game: every setting to its default, the global flags and the scenario read
// afresh, positioned on *START and Ready for the next tick.
void ResetEngine(Engine& e);

}  // namespace twd3
