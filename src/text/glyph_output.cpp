/*
 * Lays text out on the page's grid, two bytes to a cell, painting at the text cursor and moving it
 * on. Numbers are first turned into full-width characters of the same two-byte form, so they can
 * take the same path.
 */
#include "text/glyph_output.h"

#include <cstdio>
#include <cstdlib>

#include "app/engine_window.h"
#include "graphics/engine/screen_composition.h"
#include "text/glyph_paint.h"

namespace twd3 {

bool DrawGlyphs(EngineWindow& w, std::string_view sjis, uint32_t colour, bool alsoToWindow) {
  TextState& t = w.text;
  if (!t.windowDimmed) {
    t.windowDimmed = 1;
    DrawTextWindow(w);
  }
  for (size_t i = 0; i < sjis.size(); i += 2) {
    const char cell[2] = {sjis[i], i + 1 < sjis.size() ? sjis[i + 1] : '\0'};
    const int x = t.CellX(t.textCol);
    const int y = t.CellY(t.textRow);
    PaintCell(w, std::string_view(cell, 2), colour, x, y, alsoToWindow, GlyphPitch::Variable,
              t.boldOn != 0);
    t.textCol += 1;
    if (t.textCol >= t.textCols) {
      t.textCol = 0;
      t.textRow += 1;
      // Tested as soon as the cursor moves on, so the cell that fills the last row is painted
      // before the error is reported.
      if (t.textRow >= t.textRows) {
        w.ScenarioError(Message("文字がはみ出してしまいました"));
        return false;
      }
    }
  }
  return true;
}

std::string FormatNumberWide(int32_t value, int32_t width) {
  // Widths beyond the 19 characters the field holds are capped.
  if (width > 19) width = 19;
  if (width < -19) width = -19;
  char formatted[32];
  if (width == -1) {
    std::snprintf(formatted, sizeof formatted, "%d", value);
  } else {
    // A positive width pads on the left, a negative one on the right: 42 at width 4 becomes two
    // full-width spaces and two digits.
    std::snprintf(formatted, sizeof formatted, "%*d", width, value);
  }
  std::string out;
  for (const char* c = formatted; *c; ++c) {
    if (*c == ' ') {
      out += "\x81\x40";
    } else if (*c >= '0' && *c <= '9') {
      out += '\x82';
      // Full-width digits are consecutive in Shift-JIS from 0x82 0x4F, so 7 becomes 0x82 0x56.
      out += static_cast<char>(0x4F + (*c - '0'));
    }
  }
  return out;
}

}  // namespace twd3
