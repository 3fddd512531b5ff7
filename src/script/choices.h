#pragma once

namespace twd3 {

class EngineWindow;

// Redraws every option, the highlighted one in the highlight colour.
void DrawChoices(EngineWindow& w);
// The hit test of the option block under the mouse.
void HoverChoices(EngineWindow& w, int x, int y);
// Left clicks in TitleWait and ChoiceWait.
void ClickTitle(EngineWindow& w);
void ClickChoice(EngineWindow& w);

}  // namespace twd3
