#pragma once

namespace twd3 {

class Engine;

// The quick slot: a slot file of its own beside the menu's five.
inline constexpr const char* kQuickSlotFile = "quick.sav";

// Saves the last save point to the quick slot.
void QuickSave(Engine& e);
// Loads the quick slot; with none, a notice over the picture says so and nothing changes.
void QuickLoad(Engine& e);
// Back to the save point before the page on the screen, as loading it from a slot would (global
// flags stay as they are). False, with a notice, when there is none.
bool Rollback(Engine& e);
// The page on the screen played again from its save point, the state recorded there restored
// (as rollback would, to the same stop): the text is drawn afresh, in the language now chosen.
// False when the game stands where it cannot be put back, or before its first save point.
bool ShowPageAgain(Engine& e);

}  // namespace twd3
