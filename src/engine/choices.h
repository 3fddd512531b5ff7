#pragma once

namespace twd3 {

class Engine;

// Redraws every option, the highlighted one in the highlight colour.
void DrawChoices(Engine& e);
// The hit test of the option block under the mouse.
void HoverChoices(Engine& e, int x, int y);
// The keyboard's and the gamepad's highlight: the next option down (step 1) or up (-1), round
// the ends; from none, the first or the last.
void MoveChoiceHighlight(Engine& e, int step);
// Left clicks in TitleWait and ChoiceWait.
void ClickTitle(Engine& e);
void ClickChoice(Engine& e);

}  // namespace twd3
