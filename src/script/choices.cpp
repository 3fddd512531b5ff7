#include "script/choices.h"

#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/engine/screen_composition.h"
#include "save/save_point.h"
#include "script/command_table.h"
#include "text/glyph_output.h"

namespace twd3 {
namespace {

void DrawOption(EngineWindow& w, int i, bool highlighted) {
  ChoiceState& c = w.choices;
  w.text.textCol = c.choiceCol;
  w.text.textRow = c.choiceRow + i;
  const int32_t index = highlighted ? w.text.highlightColourIndex : w.text.normalColourIndex;
  DrawGlyphs(w, c.choiceText[i], PaletteIndex(static_cast<uint32_t>(index)), false);
}

// Takes the options and the page off the screen.
void ClearOptions(EngineWindow& w) {
  CopyAll(w.surfaces.sceneSurface, w.surfaces.screenSurface);
  w.text.textCol = 0;
  w.text.textRow = 0;
  w.text.windowDimmed = 0;
  w.surfaces.textLayer.Fill(1, 1, 1);
  w.host.RequestRepaint();
}

}  // namespace

void DrawChoices(EngineWindow& w) {
  for (int i = 0; i < w.choices.choiceCount && !w.script.failed; ++i) {
    DrawOption(w, i, i == w.choices.hoverIndex);
  }
  w.host.RequestRepaint();
}

void HoverChoices(EngineWindow& w, int x, int y) {
  ChoiceState& c = w.choices;
  const TextState& t = w.text;
  const int cellW = t.glyphWidth + t.glyphGapX;
  const int rowH = t.glyphHeight + t.glyphGapY;
  const int top = t.textOriginY + rowH * c.choiceRow;
  const int bottom = top + rowH * c.choiceCount;
  const int left = t.textOriginX + cellW * c.choiceCol;
  const int right = left + cellW * c.choiceCells;
  if (top < y && y < bottom && left < x && x < right && rowH > 0) {
    const int i = (y - top) / rowH;
    if (c.hoverIndex != -1) DrawOption(w, c.hoverIndex, false);
    c.hoverIndex = i;
    DrawOption(w, i, true);
    w.host.RequestRepaint();
  } else if (c.hoverIndex != -1) {
    DrawOption(w, c.hoverIndex, false);
    c.hoverIndex = -1;
    w.host.RequestRepaint();
  }
}

void ClickTitle(EngineWindow& w) {
  ChoiceState& c = w.choices;
  if (c.hoverIndex == -1) return;
  const int entry = c.hoverIndex;
  ClearOptions(w);
  w.script.skipMode = false;
  w.script.execState = ExecState::Ready;
  if (entry == 1) w.OnCommand(kCmdLoad);
}

void ClickChoice(EngineWindow& w) {
  ChoiceState& c = w.choices;
  if (c.hoverIndex == -1) return;
  const int chosen = c.hoverIndex;
  ClearOptions(w);
  w.lexer.FindLabel(c.choiceLabel[chosen]);
  c.hoverIndex = -1;
  w.text.textCol = 0;
  w.text.textRow = 0;
  w.script.execState = ExecState::Ready;
  TakeSavePoint(w);
}

Flow CmdSelect(EngineWindow& w) {
  Lexer& lx = w.lexer;
  ChoiceState& c = w.choices;
  w.script.skipMode = false;
  const int32_t n = lx.ReadNumber();
  if (w.script.failed) return Flow::End;
  if (n < 2 || n > 9) {
    w.ScenarioError(Message("選択肢は２－９まで"));
    return Flow::End;
  }
  lx.SkipParamSeparators();
  c.choiceCol = w.text.textCol;
  c.choiceRow = w.text.textRow;
  c.choiceCount = n;
  c.choiceCells = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0) lx.SkipParamSeparators();
    c.choiceText[i] = lx.ReadString();
    const int cells = static_cast<int>(c.choiceText[i].size() / 2 + 1);
    if (cells > c.choiceCells) c.choiceCells = cells;
    lx.SkipParamSeparators();
    c.choiceLabel[i] = lx.ReadToken();
    if (w.script.failed) return Flow::End;
  }
  w.script.execState = ExecState::ChoiceWait;
  c.hoverIndex = -1;
  DrawChoices(w);
  lx.EndStatement();
  return Flow::End;
}

Flow CmdTitle(EngineWindow& w) {
  ChoiceState& c = w.choices;
  w.script.execState = ExecState::TitleWait;
  c.choiceCount = 2;
  c.choiceCol = w.text.textCol;
  c.choiceRow = w.text.textRow;
  c.choiceCells = 5;
  c.choiceText[0] = Message("最初から");
  c.choiceText[1] = Message("続きから");
  c.hoverIndex = -1;
  DrawChoices(w);
  w.lexer.EndStatement();
  return Flow::End;
}

}  // namespace twd3
