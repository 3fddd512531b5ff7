#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace twd3 {

class Engine;

// Draws the text's byte pairs at the text position, cell by cell, on screenSurface and textLayer
// (and at once on the window when `alsoToWindow`). False when the page overflowed (error reported).
// In Latin text single-byte characters go one by one, by their own widths (DrawLatinGlyph).
bool DrawGlyphs(Engine& e, std::string_view sjis, uint32_t colour, bool alsoToWindow);

// WRITE: the one two-byte glyph with its cell's top-left at pixel (x, y), with the shadow when it
// is on but never the bold strike; the text position is neither used nor moved. False (error
// reported) when the text is not exactly two bytes; in Latin text one single-byte character
// will do too.
bool DrawGlyphAt(Engine& e, std::string_view sjis, uint32_t colour, int32_t x, int32_t y,
                 bool alsoToWindow);

// Latin text. A full-width character in the next whole cell after the pen, the grid's advance
// after it.
bool DrawGridGlyph(Engine& e, std::string_view sjis, uint32_t colour, bool alsoToWindow);
// One single-byte character at the pen, by the face's own width and kerning; a space that does
// not fit, or one right after a wrap, is the row's end and draws nothing.
bool DrawLatinGlyph(Engine& e, uint8_t written, uint32_t colour, bool alsoToWindow);
// Before a word's first letter: the word (its letters as written) goes whole to the next row when
// it does not fit on this one. False when that row lies past the page (error reported).
bool BeginLatinWord(Engine& e, std::string_view word);
// The pixels single-byte characters take side by side, after `before` (0: none) for kerning.
int64_t LatinWidth(Engine& e, std::string_view written, uint8_t before);

}  // namespace twd3
