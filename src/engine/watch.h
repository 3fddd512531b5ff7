#pragma once

namespace twd3 {

class Engine;

// An author's live loop (--watch): twice a second the scenario files are compared with what was
// loaded; when they changed, the game loads them again and goes on from the current page's save
// point, or from the nearest label before it when that place is gone, with the state recorded at
// that save point (variables, picture, music; music already the recorded one plays on); the
// global flags are kept as they are. A script error then waits for the next change.
// Called on every tick of the main timer; true when it loaded the scenario again.
bool WatchTick(Engine& e);

}  // namespace twd3
