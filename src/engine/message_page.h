#pragma once

namespace twd3 {

class Engine;

struct TextState;

// Moves the text position to the start of the next row; false (error reported) past the last row.
bool NewRow(Engine& e);
// Reports "文字がはみ出してしまいました", with notes on where the page began.
void PageOverflow(Engine& e);
// After a page wait's click: the page's text goes, the dimmed window stays, position (0, 0).
void ClearPage(Engine& e);

}  // namespace twd3
