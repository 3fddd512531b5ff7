#pragma once

namespace twd3 {

class Engine;

// The blinking picture in the cell after the text during a click (kind 0) or page (kind 1) wait.
void ShowWaitCursor(Engine& e, int kind);
void StopWaitCursor(Engine& e);
void DrawWaitCursor(Engine& e);
void EraseWaitCursor(Engine& e);

}  // namespace twd3
