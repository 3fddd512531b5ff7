#include "text/glyph_paint.h"

#include "app/engine_window.h"

namespace twd3 {

void PaintCell(EngineWindow&, std::string_view, uint32_t, int, int, bool, GlyphPitch, bool) {}

}  // namespace twd3
