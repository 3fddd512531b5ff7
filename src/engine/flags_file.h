#pragma once

namespace twd3 {

class Engine;

// global.sav read into the engine's flags (all 0 when there is none), and written back.
void ReadGlobalFlags(Engine& e);
void WriteGlobalFlags(Engine& e);

}  // namespace twd3
