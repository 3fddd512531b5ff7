#include "engine/choices.h"

#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/save_point.h"
#include "engine/screen.h"
#include "engine/slot_menu.h"
#include "engine/text_output.h"
#include "graphics/blit.h"

namespace twd3 {
namespace {

void DrawOption(Engine& e, int i, bool highlighted) {
  ChoiceState& c = e.choices;
  e.text.textCol = c.choiceCol;
  e.text.textRow = c.choiceRow + i;
  const int32_t index = highlighted ? e.text.highlightColourIndex : e.text.normalColourIndex;
  DrawGlyphs(e, c.choiceText[i], PaletteIndex(static_cast<uint32_t>(index)), false);
}

// Takes the options and the page off the screen.
void ClearOptions(Engine& e) {
  CopyAll(e.surfaces.sceneSurface, e.surfaces.screenSurface);
  e.text.textCol = 0;
  e.text.textRow = 0;
  e.text.windowDimmed = 0;
  e.surfaces.textLayer.Fill(1, 1, 1);
  e.window.RequestRepaint();
}

}  // namespace

void DrawChoices(Engine& e) {
  for (int i = 0; i < e.choices.choiceCount && !e.script.failed; ++i) {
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
    c.hoverIndex = i;
    DrawOption(e, i, true);
    e.window.RequestRepaint();
  } else if (c.hoverIndex != -1) {
    DrawOption(e, c.hoverIndex, false);
    c.hoverIndex = -1;
    e.window.RequestRepaint();
  }
}

void ClickTitle(Engine& e) {
  ChoiceState& c = e.choices;
  if (c.hoverIndex == -1) return;
  const int entry = c.hoverIndex;
  ClearOptions(e);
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
  e.lexer.FindLabel(c.choiceLabel[chosen]);
  c.hoverIndex = -1;
  e.text.textCol = 0;
  e.text.textRow = 0;
  e.script.execState = ExecState::Ready;
  TakeSavePoint(e);
}

Flow CmdSelect(Engine& e) {
  Lexer& lx = e.lexer;
  ChoiceState& c = e.choices;
  e.script.skipMode = false;
  const int32_t n = lx.ReadNumber();
  if (e.script.failed) return Flow::End;
  if (n < 2 || n > 9) {
    e.ScenarioError(Message("選択肢は２－９まで"));
    return Flow::End;
  }
  lx.SkipParamSeparators();
  c.choiceCol = e.text.textCol;
  c.choiceRow = e.text.textRow;
  c.choiceCount = n;
  c.choiceCells = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0) lx.SkipParamSeparators();
    c.choiceText[i] = lx.ReadString();
    const int cells = static_cast<int>(c.choiceText[i].size() / 2 + 1);
    if (cells > c.choiceCells) c.choiceCells = cells;
    lx.SkipParamSeparators();
    c.choiceLabel[i] = lx.ReadToken();
    if (e.script.failed) return Flow::End;
  }
  e.script.execState = ExecState::ChoiceWait;
  c.hoverIndex = -1;
  DrawChoices(e);
  lx.EndStatement();
  return Flow::End;
}

Flow CmdTitle(Engine& e) {
  ChoiceState& c = e.choices;
  e.script.execState = ExecState::TitleWait;
  c.choiceCount = 2;
  c.choiceCol = e.text.textCol;
  c.choiceRow = e.text.textRow;
  c.choiceCells = 5;
  c.choiceText[0] = Message("最初から");
  c.choiceText[1] = Message("続きから");
  c.hoverIndex = -1;
  DrawChoices(e);
  e.lexer.EndStatement();
  return Flow::End;
}

}  // namespace twd3
