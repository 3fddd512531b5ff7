#pragma once

namespace twd3 {

class Engine;

// Records the restorable state while the message area is empty and no trap is armed.
void TakeSavePoint(Engine& e);

}  // namespace twd3
