// How glyphs look: the font and cell size, the bold and shadow strikes, the choice colours.
#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "script/params.h"

namespace twd3 {

Flow CmdFont(Engine& e) {
  TWD3_READ(n, ReadNumbers<4>(e.lexer));
  TextState& t = e.text;
  t.glyphWidth = n[0];
  t.glyphHeight = n[1];
  t.glyphGapX = n[2];
  t.glyphGapY = n[3];
  e.lexer.SkipParamSeparators();
  TWD3_READ(face, ReadStringParam(e.lexer));
  // A face the system does not have keeps the previous one, silently; the sizes stay set.
  if (face.size() <= TextState::kMaxFaceBytes && e.fonts.FontExists(face))
    t.fontFace = std::move(face);
  return EndOfCommand(e.lexer);
}

Flow CmdBoldOn(Engine& e) {
  TWD3_READ(shift, ReadNumberParam(e.lexer));
  e.text.boldOn = 1;
  e.text.boldShift = shift;
  return EndOfCommand(e.lexer);
}

Flow CmdBoldOff(Engine& e) {
  e.text.boldOn = 0;
  return EndOfCommand(e.lexer);
}

Flow CmdDefColor(Engine& e) {
  TWD3_READ(n, ReadNumbers<3>(e.lexer));
  // Stored as given; an index past the palette draws black.
  e.text.highlightColourIndex = n[0];
  e.text.normalColourIndex = n[1];
  e.text.emptySlotColourIndex = n[2];
  return EndOfCommand(e.lexer);
}

Flow CmdShade(Engine& e) {
  TWD3_READ(word, ReadTokenParam(e.lexer));
  // Any other word leaves the shadow as it is.
  if (word == "ON") {
    e.text.shadeOn = 1;
  } else if (word == "OFF") {
    e.text.shadeOn = 0;
  }
  return EndOfCommand(e.lexer);
}

Flow CmdShadeColor(Engine& e) {
  TWD3_READ(colour, ReadNumberParam(e.lexer));
  e.text.shadeColour = PaletteIndex(static_cast<uint32_t>(colour));
  return EndOfCommand(e.lexer);
}

Flow CmdShadePlace(Engine& e) {
  TWD3_READ(n, ReadNumbers<2>(e.lexer));
  e.text.shadeDX = n[0];
  e.text.shadeDY = n[1];
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
