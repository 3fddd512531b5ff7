#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace twd3 {

class Engine;

// Draws the text's byte pairs at the text position, cell by cell, on screenSurface and textLayer
// (and at once on the window when `alsoToWindow`). False when the page overflowed (error reported).
bool DrawGlyphs(Engine& e, std::string_view sjis, uint32_t colour, bool alsoToWindow);

// WRITE: the one two-byte glyph with its cell's top-left at pixel (x, y), with the shadow when it
// is on but never the bold strike; the text position is neither used nor moved. False (error
// reported) when the text is not exactly two bytes.
bool DrawGlyphAt(Engine& e, std::string_view sjis, uint32_t colour, int32_t x, int32_t y,
                 bool alsoToWindow);

}  // namespace twd3
