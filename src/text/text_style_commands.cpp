// How glyphs look: the font and cell size, the bold and shadow strikes, the choice colours.
#include <string>

#include "app/engine_window.h"
#include "script/command_table.h"
#include "text/command_params.h"

namespace twd3 {
namespace {

// What the face field holds, without its terminator; no installed family has a longer name.
constexpr size_t kMaxFaceBytes = 67;

}  // namespace

Flow CmdFont(EngineWindow& w) {
  const auto n = ReadNumbers<4>(w);
  if (!n) return Flow::End;
  TextState& t = w.text;
  t.glyphWidth = (*n)[0];
  t.glyphHeight = (*n)[1];
  t.glyphGapX = (*n)[2];
  t.glyphGapY = (*n)[3];
  w.lexer.SkipParamSeparators();
  std::string face = w.lexer.ReadString();
  if (w.script.failed) return Flow::End;
  // A face the system does not have keeps the previous one, silently; the sizes stay set.
  if (face.size() <= kMaxFaceBytes && w.fonts.FontExists(face)) t.fontFace = std::move(face);
  return EndOfCommand(w);
}

Flow CmdBoldOn(EngineWindow& w) {
  const auto n = ReadNumbers<1>(w);
  if (!n) return Flow::End;
  w.text.boldOn = 1;
  w.text.boldShift = (*n)[0];
  return EndOfCommand(w);
}

Flow CmdBoldOff(EngineWindow& w) {
  w.text.boldOn = 0;
  return EndOfCommand(w);
}

Flow CmdDefColor(EngineWindow& w) {
  const auto n = ReadNumbers<3>(w);
  if (!n) return Flow::End;
  // Stored as given; an index past the palette draws black.
  w.text.highlightColourIndex = (*n)[0];
  w.text.normalColourIndex = (*n)[1];
  w.text.emptySlotColourIndex = (*n)[2];
  return EndOfCommand(w);
}

Flow CmdShade(EngineWindow& w) {
  const std::string word = w.lexer.ReadToken();
  if (w.script.failed) return Flow::End;
  // Any other word leaves the shadow as it is.
  if (word == "ON") {
    w.text.shadeOn = 1;
  } else if (word == "OFF") {
    w.text.shadeOn = 0;
  }
  return EndOfCommand(w);
}

Flow CmdShadeColor(EngineWindow& w) {
  const auto n = ReadNumbers<1>(w);
  if (!n) return Flow::End;
  w.text.shadeColour = PaletteIndex(static_cast<uint32_t>((*n)[0]));
  return EndOfCommand(w);
}

Flow CmdShadePlace(EngineWindow& w) {
  const auto n = ReadNumbers<2>(w);
  if (!n) return Flow::End;
  w.text.shadeDX = (*n)[0];
  w.text.shadeDY = (*n)[1];
  return EndOfCommand(w);
}

}  // namespace twd3
