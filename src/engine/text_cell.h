#pragma once

#include <cstdint>
#include <string_view>

namespace twd3 {

class Engine;

enum class GlyphPitch { kVariable, kDefault };

// Paints one two-byte cell with its top-left at (x, y) on screenSurface and textLayer, and on the
// window when `toWindow`: the shadow first (when on), then the glyph, each also shifted right by
// boldShift when `bold`. Any position is accepted; what falls outside the picture is clipped.
void PaintCell(Engine& e, std::string_view cell, uint32_t colour, int64_t x, int64_t y,
               bool toWindow, GlyphPitch pitch, bool bold);

}  // namespace twd3
