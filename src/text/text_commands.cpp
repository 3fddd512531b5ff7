// The message page: clearing or hiding it, its grid, the dimmed rectangle, the text position and
// single glyphs placed anywhere.
#include <string>

#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/engine/screen_composition.h"
#include "save/save_point.h"
#include "script/command_table.h"
#include "text/command_params.h"
#include "text/glyph_output.h"
#include "text/message_page.h"

namespace twd3 {
namespace {

// The page's text goes, the position returns to the first cell and the screen holds the bare scene.
void BlankPage(EngineWindow& w) {
  w.surfaces.textLayer.Fill(1, 1, 1);
  w.text.textCol = 0;
  w.text.textRow = 0;
  CopyAll(w.surfaces.sceneSurface, w.surfaces.screenSurface);
}

}  // namespace

Flow CmdText(EngineWindow& w) {
  const std::string word = w.lexer.ReadToken();
  if (w.script.failed) return Flow::End;
  if (word == "CLEAR") {
    BlankPage(w);
    w.text.windowDimmed = 1;
    DrawTextWindow(w);
    if (!w.lexer.EndStatement()) return Flow::End;
    TakeSavePoint(w);
    return Flow::Continue;
  }
  if (word == "OFF") {
    BlankPage(w);
    w.PresentScreen();
    w.text.windowDimmed = 0;
    if (!w.lexer.EndStatement()) return Flow::End;
    // The undimmed scene stays on the screen until the next tick.
    w.script.execState = ExecState::Ready;
    TakeSavePoint(w);
    return Flow::End;
  }
  w.ScenarioError(Message("命令TEXT:TEXT CLEAR又はTEXT OFFが正しい形式です"));
  return Flow::End;
}

Flow CmdLocate(EngineWindow& w) {
  const auto n = ReadNumbers<2>(w);
  if (!n) return Flow::End;
  w.text.textCol = (*n)[0];
  w.text.textRow = (*n)[1];
  return EndOfCommand(w);
}

Flow CmdWindow(EngineWindow& w) {
  const auto n = ReadNumbers<4>(w);
  if (!n) return Flow::End;
  // Kept as given (saved games hold it so); the dimming clips it to the picture.
  w.text.textWindow = TextWindowRect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
  return EndOfCommand(w);
}

Flow CmdPage(EngineWindow& w) {
  const auto n = ReadNumbers<4>(w);
  if (!n) return Flow::End;
  TextState& t = w.text;
  t.textOriginX = (*n)[0];
  t.textOriginY = (*n)[1];
  t.textCols = (*n)[2];
  t.textRows = (*n)[3];
  // A new grid starts an empty page, without a save point.
  ClearPage(w);
  return EndOfCommand(w);
}

Flow CmdWrite(EngineWindow& w) {
  const auto at = ReadNumbers<2>(w);
  if (!at) return Flow::End;
  w.lexer.SkipParamSeparators();
  const std::string glyph = w.lexer.ReadString();
  if (w.script.failed) return Flow::End;
  if (!DrawGlyphAt(w, glyph, w.text.textColour, (*at)[0], (*at)[1], true)) return Flow::End;
  return EndOfCommand(w);
}

}  // namespace twd3
