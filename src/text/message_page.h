#pragma once

namespace twd3 {

class EngineWindow;

// Moves the text position to the start of the next row; false (error reported) past the last row.
bool NewRow(EngineWindow& w);
// After a page wait's click: the page's text goes, the dimmed window stays, position (0, 0).
void ClearPage(EngineWindow& w);

}  // namespace twd3
