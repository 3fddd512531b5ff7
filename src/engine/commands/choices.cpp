// SELECT and TITLE: the option blocks a click answers.
#include "engine/choices.h"

#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "script/params.h"

namespace twd3 {

Flow CmdSelect(Engine& e) {
  Lexer& lx = e.lexer;
  ChoiceState& c = e.choices;
  e.script.skipMode = false;
  // The keyword stands just before the blanks the number reader skips.
  c.selectPos = lx.MarkPos();
  TWD3_READ(n, ReadNumberParam(lx));
  if (n < 2 || n > 9) {
    e.ScenarioError(Message("選択肢は２－９まで"));
    return Flow::kEnd;
  }
  lx.SkipParamSeparators();
  c.choiceCol = e.text.textCol;
  c.choiceRow = e.text.textRow;
  c.choiceCount = n;
  c.choiceCells = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0) lx.SkipParamSeparators();
    // Text and label come before the check: a bad text still sets its width and its label.
    c.choiceText[i] = lx.ReadWrittenString();
    const int cells = static_cast<int>(c.choiceText[i].size() / 2 + 1);
    if (cells > c.choiceCells) c.choiceCells = cells;
    lx.SkipParamSeparators();
    c.choiceLabel[i] = lx.ReadToken();
    c.choiceLabelPos[i] = lx.MarkPos();
    if (lx.Failed()) return Flow::kEnd;
  }
  if (lx.coverage) ++lx.coverage->selectsOffered[c.selectPos];
  e.script.execState = ExecState::ChoiceWait;
  c.hoverIndex = -1;
  DrawChoices(e);
  SendChoices(e);
  return EndOfCommand(lx, Flow::kEnd);
}

Flow CmdTitle(Engine& e) {
  ChoiceState& c = e.choices;
  e.script.execState = ExecState::TitleWait;
  c.choiceCount = 2;
  c.choiceCol = e.text.textCol;
  c.choiceRow = e.text.textRow;
  c.choiceCells = 5;
  c.selectPos = -1;
  c.choiceText[0] = Message("最初から");
  c.choiceText[1] = Message("続きから");
  c.hoverIndex = -1;
  DrawChoices(e);
  SendChoices(e);
  return EndOfCommand(e.lexer, Flow::kEnd);
}

}  // namespace twd3
