#pragma once

#include <cstdint>

#include "text/text_state.h"

namespace twd3 {

// Latin text on the message grid: single-byte characters advance the pen by their own widths
// within a row of textCols cells, words wrap whole at spaces, and a full-width character still
// takes the next whole cell. The widths come from the caller (the font); these are the pen's
// rules alone.

// A cell's step across the row as the pen counts it; never below 1.
int64_t LatinCellStep(const TextState& t);
// The pixels a row offers Latin text: textCols cells.
int64_t LatinRowWidth(const TextState& t);
// The pen where the text goes on: where Latin text left it, or the text position's cell.
LatinPen CurrentLatinPen(const TextState& t);
// Leaves the pen at its offset in the current row; the text position becomes the first cell at
// or after it.
void LeaveLatinPen(TextState& t, LatinPen pen);
// Whether `width` more pixels fit on the pen's row; a row's first word always does, and breaks
// where a character of its own does not fit.
bool LatinFits(const TextState& t, const LatinPen& pen, int64_t width);
// Starts the next row for a wrap (the position at its first cell); false when it lies past the
// page.
bool LatinWrap(TextState& t);
// The page's x of a pen offset on the current row.
int64_t LatinPenCorner(const TextState& t, int64_t x);

}  // namespace twd3
