#pragma once

#include <cstdint>
#include <string_view>

#include "formats/font.h"

namespace twd3 {

class Engine;

// kLatin: Latin text, one single-byte character a cell, in the face's proportional twin.
enum class GlyphPitch { kVariable, kDefault, kLatin };

// The font a cell of that pitch is drawn in, from the text state and the player's settings.
FontRequest CellFont(Engine& e, GlyphPitch pitch);

// Paints one two-byte cell with its top-left at (x, y) on screenSurface and textLayer, and on the
// window when `toWindow`: the shadow first (when on), then the glyph, each also shifted right by
// boldShift when `bold`. Any position is accepted; what falls outside the picture is clipped.
void PaintCell(Engine& e, std::string_view cell, uint32_t colour, int64_t x, int64_t y,
               bool toWindow, GlyphPitch pitch, bool bold);

}  // namespace twd3
