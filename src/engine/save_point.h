#pragma once

namespace twd3 {

class Engine;
struct SaveState;

// Records the restorable state while the message area is empty and no trap is armed.
void TakeSavePoint(Engine& e);
// Keeps the save point just taken for rollback: a new stop once the player has passed a text
// wait or a choice, else in place of the newest.
void RememberForRollback(SaveState& s);

}  // namespace twd3
