#pragma once

namespace twd3 {

class Engine;

// The window's load (40034) and save (40035) commands and the title menu's second entry: opens
// the slot menu unless skipping, a trap is armed or the game waits for anything but a click,
// a page turn or a choice.
void SlotMenuCommand(Engine& e, bool load);

// The in-picture menu of slots 0 to 4: a darkened scene, a title and five rows.
void OpenSlotMenu(Engine& e);
void DrawSlotMenu(Engine& e);
// The mouse moved while the menu is open: the row under it is highlighted.
void HoverSlotMenu(Engine& e, int x, int y);
// The keyboard's and the gamepad's highlight: one row down (1) or up (-1), round the ends.
void MoveSlotHighlight(Engine& e, int step);
// A left click (or a key standing for one) while the menu is open: saves into or loads from the
// highlighted row.
void ClickSlotMenu(Engine& e);
// Back to what the game waited for, with its picture, page and cursor.
void CloseSlotMenu(Engine& e);

}  // namespace twd3
