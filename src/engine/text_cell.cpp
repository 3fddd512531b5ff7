#include "engine/text_cell.h"

#include <algorithm>

#include "engine/engine.h"
#include "text/glyph_ink.h"

namespace twd3 {
namespace {

// A strike's corner as the painter takes it. Positions this far out stay off the picture, since no
// glyph is that large.
int Clamped(int64_t v) {
  constexpr int64_t kFar = int64_t{1} << 30;
  return static_cast<int>(std::clamp<int64_t>(v, -kFar, kFar));
}

// The cell's strikes on one target: shadow (and its bold twin), then the glyph (and its twin).
// Returns the rectangle written to.
Rect Strikes(PixelView target, const GlyphMask& mask, const TextState& t, uint32_t colour,
             int64_t x, int64_t y, bool bold) {
  Rect touched;
  auto strike = [&](int64_t sx, int64_t sy, RgbColour ink) {
    touched = Union(touched, PaintGlyph(target, mask, Clamped(sx), Clamped(sy), ink));
  };
  if (t.shadeOn) {
    const RgbColour shade = ColourToRgb(t.shadeColour);
    strike(x + t.shadeDX, y + t.shadeDY, shade);
    if (bold) strike(x + t.shadeDX + t.boldShift, y + t.shadeDY, shade);
  }
  const RgbColour ink = ColourToRgb(colour);
  strike(x, y, ink);
  if (bold) strike(x + t.boldShift, y, ink);
  return touched;
}

}  // namespace

FontRequest CellFont(Engine& e, GlyphPitch pitch) {
  const TextState& t = e.text;
  return FontRequest{t.fontFace,
                     t.glyphHeight,
                     t.glyphWidth / 2,
                     t.fontWeight,
                     e.host.Settings().smoothText,
                     pitch == GlyphPitch::kLatin};
}

void PaintCell(Engine& e, std::string_view cell, uint32_t colour, int64_t x, int64_t y,
               bool toWindow, GlyphPitch pitch, bool bold) {
  const TextState& t = e.text;
  const FontRequest request = CellFont(e, pitch);
  const uint8_t first = static_cast<uint8_t>(cell.size() > 0 ? cell[0] : 0);
  const uint8_t second = static_cast<uint8_t>(cell.size() > 1 ? cell[1] : 0);
  const GlyphMask& mask = e.fonts.Cell(request, first, second);
  if (auto notice = e.fonts.TakeStandInNotice()) e.window.Warn(*notice);
  RecordBacklogCell(e.backlog, request, x, y, static_cast<char>(first), static_cast<char>(second),
                    colour);
  if (mask.Empty()) return;
  Strikes(e.surfaces.screenSurface, mask, t, colour, x, y, bold);
  Strikes(e.surfaces.textLayer, mask, t, colour, x, y, bold);
  if (toWindow && !e.windowState.moviePlaying) {
    const Rect r = Strikes(e.window.Client(), mask, t, colour, x, y, bold);
    if (!r.Empty()) e.window.ShowClient(r);
  }
}

}  // namespace twd3
