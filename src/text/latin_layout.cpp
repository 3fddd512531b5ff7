#include "text/latin_layout.h"

#include <algorithm>

namespace twd3 {

int64_t LatinCellStep(const TextState& t) {
  return std::max<int64_t>(1, int64_t{t.glyphWidth} + t.glyphGapX);
}

int64_t LatinRowWidth(const TextState& t) {
  return std::max<int64_t>(0, t.textCols) * LatinCellStep(t);
}

LatinPen CurrentLatinPen(const TextState& t) {
  if (t.latinPen.StandsAt(t.textCol, t.textRow)) return t.latinPen;
  LatinPen pen;
  pen.col = t.textCol;
  pen.row = t.textRow;
  // LOCATE may put the position anywhere; the pen then stands at that cell's corner.
  pen.x = std::clamp<int64_t>(int64_t{t.textCol} * LatinCellStep(t), -TextState::kFarCorner,
                              TextState::kFarCorner);
  return pen;
}

void LeaveLatinPen(TextState& t, LatinPen pen) {
  const int64_t step = LatinCellStep(t);
  // The first cell at or after the pen, so a full-width character never overlaps Latin ink, and
  // any text on a row moves the position off its first cell (a save point needs the page empty).
  const int64_t cell = pen.x > 0 ? (pen.x + step - 1) / step : pen.x / step;
  t.textCol = static_cast<int32_t>(std::clamp<int64_t>(cell, INT32_MIN, INT32_MAX));
  pen.placed = true;
  pen.col = t.textCol;
  pen.row = t.textRow;
  t.latinPen = pen;
}

bool LatinFits(const TextState& t, const LatinPen& pen, int64_t width) {
  return pen.x <= 0 || pen.x + width <= LatinRowWidth(t);
}

bool LatinWrap(TextState& t) {
  t.textCol = 0;
  const bool fits = NextRowFits(t);
  LatinPen pen;
  pen.placed = true;
  pen.col = 0;
  pen.row = t.textRow;
  pen.wrapped = true;
  t.latinPen = pen;
  return fits;
}

int64_t LatinPenCorner(const TextState& t, int64_t x) {
  return std::clamp<int64_t>(int64_t{t.textOriginX} + x, -TextState::kFarCorner,
                             TextState::kFarCorner);
}

}  // namespace twd3
