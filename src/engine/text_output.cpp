#include "engine/text_output.h"

#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/message_page.h"
#include "engine/screen.h"
#include "engine/text_cell.h"
#include "formats/sjis.h"
#include "text/latin_layout.h"

namespace twd3 {
namespace {

void DimForText(Engine& e) {
  TextState& t = e.text;
  if (!t.windowDimmed) {
    t.windowDimmed = 1;
    ShowTextWindow(e);
  }
}

// One cell of the grid at the text position; false (the page overflowed, error reported) when
// the page has no cell after it.
bool PaintGridCell(Engine& e, char first, char second, uint32_t colour, bool alsoToWindow) {
  TextState& t = e.text;
  const char cell[2] = {first, second};
  PaintCell(e, std::string_view(cell, 2), colour, t.CellX(t.textCol), t.CellY(t.textRow),
            alsoToWindow, GlyphPitch::kVariable, t.boldOn != 0);
  if (!NextCellFits(t)) {
    PageOverflow(e);
    return false;
  }
  return true;
}

// A wrap of Latin text; false (error reported) when the page is full.
bool WrapLatin(Engine& e) {
  if (LatinWrap(e.text)) return true;
  PageOverflow(e);
  return false;
}

// Latin text's string: single-byte characters by their own widths, a full-width one in the next
// whole cell; a character that does not fit on the row begins the next.
bool DrawLatinString(Engine& e, std::string_view sjis, uint32_t colour, bool alsoToWindow) {
  for (size_t i = 0; i < sjis.size();) {
    const uint8_t b = static_cast<uint8_t>(sjis[i]);
    if (IsSjisLead(b)) {
      if (!DrawGridGlyph(e, sjis.substr(i, 2), colour, alsoToWindow)) return false;
      i += 2;
    } else {
      if (!DrawLatinGlyph(e, b, colour, alsoToWindow)) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

bool DrawGlyphs(Engine& e, std::string_view sjis, uint32_t colour, bool alsoToWindow) {
  DimForText(e);
  if (e.LatinText()) return DrawLatinString(e, sjis, colour, alsoToWindow);
  for (size_t i = 0; i < sjis.size(); i += 2) {
    if (!PaintGridCell(e, sjis[i], i + 1 < sjis.size() ? sjis[i + 1] : '\0', colour, alsoToWindow)) {
      return false;
    }
  }
  return true;
}

bool DrawGridGlyph(Engine& e, std::string_view sjis, uint32_t colour, bool alsoToWindow) {
  TextState& t = e.text;
  DimForText(e);
  // After Latin text the position is the first whole cell past its ink, which may lie past the
  // row's last cell.
  if (int64_t{t.textCol} >= t.textCols && t.latinPen.StandsAt(t.textCol, t.textRow) &&
      !WrapLatin(e)) {
    return false;
  }
  return PaintGridCell(e, sjis.empty() ? '\0' : sjis[0], sjis.size() > 1 ? sjis[1] : '\0', colour,
                       alsoToWindow);
}

int64_t LatinWidth(Engine& e, std::string_view written, uint8_t before) {
  const FontRequest font = CellFont(e, GlyphPitch::kLatin);
  int64_t width = 0;
  uint8_t previous = before;
  for (const char c : written) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (previous) width += e.fonts.LatinKerning(font, previous, b);
    width += e.fonts.LatinAdvance(font, b);
    previous = b;
  }
  return width;
}

bool BeginLatinWord(Engine& e, std::string_view word) {
  TextState& t = e.text;
  LatinPen pen = CurrentLatinPen(t);
  if (pen.inWord) return true;
  if (!LatinFits(t, pen, LatinWidth(e, word, pen.previous)) && !WrapLatin(e)) return false;
  pen = CurrentLatinPen(t);
  pen.inWord = true;
  LeaveLatinPen(t, pen);
  return true;
}

bool DrawLatinGlyph(Engine& e, uint8_t written, uint32_t colour, bool alsoToWindow) {
  TextState& t = e.text;
  DimForText(e);
  const FontRequest font = CellFont(e, GlyphPitch::kLatin);
  LatinPen pen = CurrentLatinPen(t);
  const int64_t advance = e.fonts.LatinAdvance(font, written);
  if (written == ' ') {
    // A row never begins with the space a wrap broke at; a space that does not fit is the break.
    if (pen.wrapped) return true;
    if (!LatinFits(t, pen, advance)) return WrapLatin(e);
    // Painted for the backlog's sake, which keeps the page's words apart; it has no ink.
    const char cell[2] = {' ', '\0'};
    PaintCell(e, std::string_view(cell, 2), colour, LatinPenCorner(t, pen.x), t.CellY(t.textRow),
              alsoToWindow, GlyphPitch::kLatin, false);
    pen.x += advance;
    pen.previous = written;
    pen.inWord = false;
    LeaveLatinPen(t, pen);
    return true;
  }
  int64_t kerning = pen.previous ? e.fonts.LatinKerning(font, pen.previous, written) : 0;
  if (!LatinFits(t, pen, kerning + advance)) {
    // A word longer than the row breaks where it reaches the row's end, without a hyphen.
    if (!WrapLatin(e)) return false;
    const bool inWord = pen.inWord;
    pen = CurrentLatinPen(t);
    pen.inWord = inWord;
    kerning = 0;
  }
  const int64_t x = pen.x + kerning;
  const char cell[2] = {static_cast<char>(written), '\0'};
  PaintCell(e, std::string_view(cell, 2), colour, LatinPenCorner(t, x), t.CellY(t.textRow),
            alsoToWindow, GlyphPitch::kLatin, t.boldOn != 0);
  pen.x = x + advance;
  pen.previous = written;
  pen.wrapped = false;
  LeaveLatinPen(t, pen);
  return true;
}

bool DrawGlyphAt(Engine& e, std::string_view sjis, uint32_t colour, int32_t x, int32_t y,
                 bool alsoToWindow) {
  DimForText(e);
  const bool latin = e.LatinText() && !sjis.empty() && sjis.size() <= 2 &&
                     !IsSjisLead(static_cast<uint8_t>(sjis[0]));
  if (sjis.size() != 2 && !latin) {
    e.ScenarioError(Message("一文字表示命令WRITE x,y,\"字\"は、全角一文字にしか対応しません"));
    return false;
  }
  if (!latin) {
    PaintCell(e, sjis, colour, x, y, alsoToWindow, GlyphPitch::kDefault, false);
    return true;
  }
  // Latin text: one or two single-byte characters side by side, by their own widths.
  const FontRequest font = CellFont(e, GlyphPitch::kLatin);
  int64_t penX = x;
  uint8_t previous = 0;
  for (const char c : sjis) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (previous) penX += e.fonts.LatinKerning(font, previous, b);
    const char cell[2] = {c, '\0'};
    PaintCell(e, std::string_view(cell, 2), colour, penX, y, alsoToWindow, GlyphPitch::kLatin,
              false);
    penX += e.fonts.LatinAdvance(font, b);
    previous = b;
  }
  return true;
}

}  // namespace twd3
