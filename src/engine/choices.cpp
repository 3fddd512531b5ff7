#include "engine/choices.h"

#include "engine/engine.h"
#include "engine/save_point.h"
#include "engine/screen.h"
#include "engine/slot_menu.h"
#include "engine/text_events.h"
#include "engine/text_output.h"
#include "graphics/blit.h"

namespace twd3 {
namespace {

void DrawOption(Engine& e, int i, bool highlighted) {
  ChoiceState& c = e.choices;
  e.text.textCol = c.choiceCol;
  e.text.textRow = c.choiceRow + i;
  const int32_t index = highlighted ? e.text.highlightColourIndex : e.text.normalColourIndex;
  LatinInk ink(e.translation, (e.translation.latinOptions >> i & 1) != 0);
  DrawGlyphs(e, c.choiceText[i], PaletteIndex(static_cast<uint32_t>(index)), false);
}

// Takes the options and the page off the screen.
void ClearOptions(Engine& e) {
  CopyAll(e.surfaces.sceneSurface, e.surfaces.screenSurface);
  e.text.textCol = 0;
  e.text.textRow = 0;
  e.text.windowDimmed = 0;
  FinishBacklogPage(e.backlog);
  e.surfaces.textLayer.Fill(1, 1, 1);
  e.window.RequestRepaint();
}

}  // namespace

void DrawChoices(Engine& e) {
  for (int i = 0; i < e.choices.choiceCount && !e.Failed(); ++i) {
    DrawOption(e, i, i == e.choices.hoverIndex);
  }
  e.window.RequestRepaint();
}

void HoverChoices(Engine& e, int x, int y) {
  ChoiceState& c = e.choices;
  const TextState& t = e.text;
  const int cellW = t.glyphWidth + t.glyphGapX;
  const int rowH = t.glyphHeight + t.glyphGapY;
  const int top = t.textOriginY + rowH * c.choiceRow;
  const int bottom = top + rowH * c.choiceCount;
  const int left = t.textOriginX + cellW * c.choiceCol;
  const int right = left + cellW * c.choiceCells;
  if (top < y && y < bottom && left < x && x < right && rowH > 0) {
    const int i = (y - top) / rowH;
    if (c.hoverIndex != -1) DrawOption(e, c.hoverIndex, false);
    const bool moved = c.hoverIndex != i;
    c.hoverIndex = i;
    DrawOption(e, i, true);
    if (moved) SendHighlighted(e, c.choiceText[i]);
    e.window.RequestRepaint();
  } else if (c.hoverIndex != -1) {
    DrawOption(e, c.hoverIndex, false);
    c.hoverIndex = -1;
    e.window.RequestRepaint();
  }
}

void MoveChoiceHighlight(Engine& e, int step) {
  ChoiceState& c = e.choices;
  if (c.choiceCount <= 0 || step == 0) return;
  const int next = c.hoverIndex < 0
                       ? (step > 0 ? 0 : c.choiceCount - 1)
                       : ((c.hoverIndex + step) % c.choiceCount + c.choiceCount) % c.choiceCount;
  if (c.hoverIndex != -1) DrawOption(e, c.hoverIndex, false);
  c.hoverIndex = next;
  DrawOption(e, next, true);
  SendHighlighted(e, c.choiceText[next]);
  e.window.RequestRepaint();
}

void ClickTitle(Engine& e) {
  ChoiceState& c = e.choices;
  if (c.hoverIndex == -1) return;
  const int entry = c.hoverIndex;
  ClearOptions(e);
  SendChosen(e, entry);
  e.script.skipMode = false;
  e.script.execState = ExecState::Ready;
  // The second entry does what the menu's load command does, also when autosave drops the menu.
  if (entry == 1) SlotMenuCommand(e, true);
}

void ClickChoice(Engine& e) {
  ChoiceState& c = e.choices;
  if (c.hoverIndex == -1) return;
  const int chosen = c.hoverIndex;
  ClearOptions(e);
  SendChosen(e, chosen);
  if (e.lexer.coverage && c.selectPos >= 0) ++e.lexer.coverage->optionsTaken[{c.selectPos, chosen}];
  e.lexer.MarkAt(c.choiceLabelPos[chosen]);
  e.lexer.FindLabel(c.choiceLabel[chosen]);
  c.hoverIndex = -1;
  e.text.textCol = 0;
  e.text.textRow = 0;
  e.script.execState = ExecState::Ready;
  TakeSavePoint(e);
}

}  // namespace twd3
