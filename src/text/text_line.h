#pragma once

#include <string_view>

#include "formats/font.h"
#include "graphics/pixel_view.h"
#include "platform/frame.h"
#include "text/glyph_ink.h"

namespace twd3 {

// Draws one line of Shift_JIS text with its top-left corner at (x, y), as a GDI text output does
// with a transparent background: a double-byte character advances 2 * averageWidth pixels, a
// single byte averageWidth. Only inked pixels change. Returns the rectangle written to.
Rect PaintTextLine(PixelView target, FontLibrary& fonts, const FontRequest& font,
                   std::string_view sjis, int x, int y, RgbColour colour);

}  // namespace twd3
