#pragma once

namespace twd3 {

class Engine;

// Runs statements from readPos until one must wait or jumps; the reason is left in ExecState.
void RunScript(Engine& e);

}  // namespace twd3
