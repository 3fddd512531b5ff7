/*
 * Paints one character cell with its shadow and bold strikes onto the screen surface and the text
 * layer, and on request straight onto the window. The same mask and the same strikes serve each
 * target, which keeps the pictures in step.
 */
#include "text/glyph_paint.h"

#include <algorithm>

#include "app/engine_window.h"
#include "text/glyph_painter.h"

namespace twd3 {
namespace {

// The cell's strikes on one target: shadow (and its bold twin), then the glyph (and its twin).
Rect Strikes(PixelView target, const GlyphMask& mask, const TextState& t, uint32_t colour, int x,
             int y, bool bold, bool shadowBold) {
  // Starts as an empty rectangle at the cell's origin and grows around each strike, so the result
  // reaches from that origin to the outermost ink.
  Rect touched{x, y, x, y};
  auto grow = [&](Rect r) {
    if (r.Empty()) return;
    touched.left = std::min(touched.left, r.left);
    touched.top = std::min(touched.top, r.top);
    touched.right = std::max(touched.right, r.right);
    touched.bottom = std::max(touched.bottom, r.bottom);
  };
  if (t.shadeOn) {
    const RgbColour shade = ColourToRgb(t.shadeColour);
    // The shadow goes down first so that the glyph covers it where they overlap.
    grow(PaintGlyph(target, mask, x + t.shadeDX, y + t.shadeDY, shade));
    if (shadowBold) grow(PaintGlyph(target, mask, x + t.shadeDX + t.boldShift, y + t.shadeDY, shade));
  }
  const RgbColour ink = ColourToRgb(colour);
  grow(PaintGlyph(target, mask, x, y, ink));
  // Bold is a second strike shifted sideways by boldShift, not another font.
  if (bold) grow(PaintGlyph(target, mask, x + t.boldShift, y, ink));
  return touched;
}

}  // namespace

void PaintCell(EngineWindow& w, std::string_view cell, uint32_t colour, int x, int y,
               bool toWindow, GlyphPitch, bool bold) {
  const TextState& t = w.text;
  const FontSpec spec{t.fontFace, t.glyphHeight, t.glyphWidth / 2, t.fontWeight};
  const uint8_t first = static_cast<uint8_t>(cell.size() > 0 ? cell[0] : 0);
  const uint8_t second = static_cast<uint8_t>(cell.size() > 1 ? cell[1] : 0);
  const GlyphMask& mask = w.fonts.Cell(spec, first, second);
  if (mask.Empty()) return;
  Strikes(w.surfaces.screenSurface, mask, t, colour, x, y, bold, bold);
  Strikes(w.surfaces.textLayer, mask, t, colour, x, y, bold, bold);
  // While a movie plays the window is left alone, but both surfaces already hold the glyph.
  // Otherwise only the touched rectangle is shown.
  if (toWindow && !w.windowState.moviePlaying) {
    Rect r = Strikes(w.host.Client(), mask, t, colour, x, y, bold, bold);
    if (!r.Empty()) w.host.ShowClient(r);
  }
}

}  // namespace twd3
