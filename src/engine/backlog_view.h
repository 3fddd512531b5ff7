#pragma once

namespace twd3 {

class Engine;

// The backlog: pages the player has read, shown one at a time over the darkened scene. It is drawn
// on the window alone and stops the timers while it is open, as the slot menu does, so the game
// is exactly where it was when it closes.
bool BacklogCanOpen(const Engine& e);
// Opens at the newest page before the one on the screen (or at that one when it is the only one).
void OpenBacklog(Engine& e);
// Negative: older pages; moving past the newest closes the view.
void ScrollBacklog(Engine& e, int pages);
void DrawBacklog(Engine& e);
void CloseBacklog(Engine& e);

}  // namespace twd3
