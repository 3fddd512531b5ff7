// SELECT and TITLE: the option blocks a click answers.
#include "engine/choices.h"

#include <algorithm>
#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/text_output.h"
#include "engine/translation.h"
#include "formats/sjis.h"
#include "script/params.h"
#include "text/latin_layout.h"

namespace twd3 {
namespace {

// A translated option kept to what is left of its row: the original's width is the author's to
// choose, a translation's must never wrap past the page. In a Latin translation the row is
// measured by the letters' own widths; `cells` is what the option then covers.
std::string TranslatedOption(Engine& e, int32_t quotePos, const std::string& original,
                             bool latin, int& cells) {
  std::string shown = ShownString(e, quotePos, original);
  const int64_t left = int64_t{e.text.textCols} - e.text.textCol - 1;
  if (latin) {
    const int64_t step = LatinCellStep(e.text);
    const int64_t room = std::max<int64_t>(0, left) * step;
    const std::string whole = shown;
    while (!shown.empty() && LatinWidth(e, shown, 0) > room) {
      shown.pop_back();
      if (!shown.empty() && IsSjisLead(static_cast<uint8_t>(shown.back()))) shown.pop_back();
    }
    // Cut, it ends with its last whole word.
    if (shown.size() < whole.size() && whole[shown.size()] != ' ' &&
        shown.find(' ') != std::string::npos) {
      shown.resize(shown.rfind(' '));
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    cells = static_cast<int>((LatinWidth(e, shown, 0) + step - 1) / step + 1);
    return shown;
  }
  cells = static_cast<int>(shown.size() / 2 + 1);
  if (shown == original) return shown;
  const size_t most = left > 0 ? static_cast<size_t>(left) * 2 : 0;
  if (shown.size() > most) {
    size_t cut = 0;
    while (cut < most) cut += IsSjisLead(static_cast<uint8_t>(shown[cut])) && cut + 1 < most ? 2 : 1;
    shown.resize(std::min(cut, most));
    cells = static_cast<int>(shown.size() / 2 + 1);
  }
  return shown;
}

// The whole cells an option drawn as Latin text covers, at most as many as the longest string
// can take on the grid.
int LatinCells(Engine& e, const std::string& text) {
  const int64_t step = LatinCellStep(e.text);
  const int64_t cells = (LatinWidth(e, text, 0) + step - 1) / step;
  return static_cast<int>(std::min<int64_t>(cells, Lexer::kMaxToken / 2));
}

}  // namespace

Flow CmdSelect(Engine& e) {
  Lexer& lx = e.lexer;
  ChoiceState& c = e.choices;
  e.script.skipMode = false;
  e.translation.replayTo = -1;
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
  e.translation.latinOptions = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0) lx.SkipParamSeparators();
    // Text and label come before the check: a bad text still sets its width and its label.
    c.choiceText[i] = lx.ReadWrittenString();
    int cells = static_cast<int>(c.choiceText[i].size() / 2 + 1);
    if (!lx.Failed()) {
      const bool latin = LatinStringAt(e, lx.MarkPos());
      if (latin) e.translation.latinOptions |= 1u << i;
      c.choiceText[i] = TranslatedOption(e, lx.MarkPos(), c.choiceText[i], latin, cells);
      // Wide Latin letters may take more cells than their bytes would: the click reaches them all.
      if (!latin && e.LatinText()) cells = std::max(cells, LatinCells(e, c.choiceText[i]) + 1);
    }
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
  e.translation.latinOptions = 0;
  c.choiceText[0] = Message("最初から");
  c.choiceText[1] = Message("続きから");
  c.hoverIndex = -1;
  DrawChoices(e);
  SendChoices(e);
  return EndOfCommand(e.lexer, Flow::kEnd);
}

}  // namespace twd3
