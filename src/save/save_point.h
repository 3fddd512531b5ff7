#pragma once

namespace twd3 {

class EngineWindow;

// Records the restorable state while the message area is empty and no trap is armed.
void TakeSavePoint(EngineWindow& w);

}  // namespace twd3
