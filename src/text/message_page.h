#pragma once

namespace twd3 {

class EngineWindow;

struct TextState;

// Moves the text position to the start of the next row; false (error reported) past the last row.
bool NewRow(EngineWindow& w);
// textRow += 1 (held at the int32 maximum); false when the row lies past the page.
bool NextRowFits(TextState& t);
// After a page wait's click: the page's text goes, the dimmed window stays, position (0, 0).
void ClearPage(EngineWindow& w);

}  // namespace twd3
