#pragma once

namespace twd3 {

class EngineWindow;

// The blinking picture in the cell after the text during a click (kind 0) or page (kind 1) wait.
void ShowWaitCursor(EngineWindow& w, int kind);
void StopWaitCursor(EngineWindow& w);
void DrawWaitCursor(EngineWindow& w);
void EraseWaitCursor(EngineWindow& w);

}  // namespace twd3
