// The message page: clearing or hiding it, its grid, the dimmed rectangle, the text position and
// single glyphs placed anywhere.
#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/translation.h"
#include "engine/message_page.h"
#include "engine/save_point.h"
#include "engine/screen.h"
#include "engine/text_output.h"
#include "graphics/blit.h"
#include "script/params.h"
#include "formats/sjis.h"

namespace twd3 {
namespace {

// The page's text goes, the position returns to the first cell and the screen holds the bare scene.
void BlankPage(Engine& e) {
  FinishBacklogPage(e.backlog);
  e.surfaces.textLayer.Fill(1, 1, 1);
  e.text.textCol = 0;
  e.text.textRow = 0;
  CopyAll(e.surfaces.sceneSurface, e.surfaces.screenSurface);
}

}  // namespace

Flow CmdText(Engine& e) {
  TWD3_READ(word, ReadTokenParam(e.lexer));
  if (word == "CLEAR") {
    BlankPage(e);
    e.text.windowDimmed = 1;
    ShowTextWindow(e);
    if (EndOfCommand(e.lexer) == Flow::kEnd) return Flow::kEnd;
    TakeSavePoint(e);
    return Flow::kContinue;
  }
  if (word == "OFF") {
    BlankPage(e);
    e.PresentScreen();
    e.text.windowDimmed = 0;
    if (EndOfCommand(e.lexer) == Flow::kEnd) return Flow::kEnd;
    // The undimmed scene stays on the screen until the next tick.
    e.script.execState = ExecState::Ready;
    TakeSavePoint(e);
    return Flow::kEnd;
  }
  e.ScenarioError(Message("命令TEXT:TEXT CLEAR又はTEXT OFFが正しい形式です"));
  return Flow::kEnd;
}

Flow CmdLocate(Engine& e) {
  TWD3_READ(n, ReadNumbers<2>(e.lexer));
  e.text.textCol = n[0];
  e.text.textRow = n[1];
  // Latin text goes on from the cell itself.
  e.text.latinPen = LatinPen{};
  return EndOfCommand(e.lexer);
}

Flow CmdWindow(Engine& e) {
  TWD3_READ(n, ReadNumbers<4>(e.lexer));
  // Kept as given (saved games hold it so); the dimming clips it to the picture.
  e.text.textWindow = TextWindowRect{n[0], n[1], n[2], n[3]};
  return EndOfCommand(e.lexer);
}

Flow CmdPage(Engine& e) {
  TWD3_READ(n, ReadNumbers<4>(e.lexer));
  TextState& t = e.text;
  t.textOriginX = n[0];
  t.textOriginY = n[1];
  t.textCols = n[2];
  t.textRows = n[3];
  // A new grid starts an empty page, without a save point.
  ClearPage(e);
  return EndOfCommand(e.lexer);
}

Flow CmdWrite(Engine& e) {
  TWD3_READ(at, ReadNumbers<2>(e.lexer));
  e.lexer.SkipParamSeparators();
  TWD3_READ(glyph, ReadWrittenStringParam(e.lexer));
  // A translated glyph that is not one cell stays the original's: WRITE draws exactly one (in a
  // Latin translation, one or two letters).
  const std::string shown = ShownString(e, e.lexer.MarkPos(), glyph);
  const bool latin = LatinStringAt(e, e.lexer.MarkPos()) && !shown.empty() && shown.size() <= 2 &&
                     !IsSjisLead(static_cast<uint8_t>(shown[0]));
  if (shown.size() == 2 || latin) glyph = shown;
  LatinInk ink(e.translation, latin);
  if (!DrawGlyphAt(e, glyph, e.text.textColour, at[0], at[1], true)) return Flow::kEnd;
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
