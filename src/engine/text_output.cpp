#include "engine/text_output.h"

#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/message_page.h"
#include "engine/screen.h"
#include "engine/text_cell.h"

namespace twd3 {

bool DrawGlyphs(Engine& e, std::string_view sjis, uint32_t colour, bool alsoToWindow) {
  TextState& t = e.text;
  if (!t.windowDimmed) {
    t.windowDimmed = 1;
    ShowTextWindow(e);
  }
  for (size_t i = 0; i < sjis.size(); i += 2) {
    const char cell[2] = {sjis[i], i + 1 < sjis.size() ? sjis[i + 1] : '\0'};
    PaintCell(e, std::string_view(cell, 2), colour, t.CellX(t.textCol), t.CellY(t.textRow),
              alsoToWindow, GlyphPitch::kVariable, t.boldOn != 0);
    if (!NextCellFits(t)) {
      PageOverflow(e);
      return false;
    }
  }
  return true;
}

bool DrawGlyphAt(Engine& e, std::string_view sjis, uint32_t colour, int32_t x, int32_t y,
                 bool alsoToWindow) {
  TextState& t = e.text;
  if (!t.windowDimmed) {
    t.windowDimmed = 1;
    ShowTextWindow(e);
  }
  if (sjis.size() != 2) {
    e.ScenarioError(Message("一文字表示命令WRITE x,y,\"字\"は、全角一文字にしか対応しません"));
    return false;
  }
  PaintCell(e, sjis, colour, x, y, alsoToWindow, GlyphPitch::kDefault, false);
  return true;
}

}  // namespace twd3
