#pragma once

namespace twd3 {

class EngineWindow;

// Runs statements from readPos until one must wait or jumps; the reason is left in ExecState.
void RunScript(EngineWindow& w);

}  // namespace twd3
