// MONO, MONOCRO, MONOOFF, NEGA, TRANSPARENT, TRANSRANGE.
#include "engine/filters.h"

#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/screen.h"
#include "graphics/blit.h"
#include "graphics/hex_pair.h"
#include "script/params.h"

namespace twd3 {

namespace {

// The tint goes on now and stays on for every picture shown after it.
Flow Tint(Engine& e, int red, int green, int blue) {
  e.pictures.tintRed = red;
  e.pictures.tintGreen = green;
  e.pictures.tintBlue = blue;
  ApplyTint(e, red, green, blue);
  e.pictures.tintFilterOn = 1;
  e.PresentScreen();
  if (e.text.windowDimmed) ShowTextWindow(e);
  return EndOfCommand(e.lexer);
}

}  // namespace

Flow CmdMono(Engine& e) {
  return Tint(e, 255, 255, 255);
}

Flow CmdMonocro(Engine& e) {
  TWD3_READ(token, ReadTokenParam(e.lexer));
  if (token.size() != 7) {
    e.ScenarioError(Message("命令MONOCRO:ＲＧＢ指定はMONOCRO #rrggbb rr,gg,bbは二桁の１６進数"));
    return Flow::kEnd;
  }
  return Tint(e, HexPairValue(token[1], token[2]), HexPairValue(token[3], token[4]),
              HexPairValue(token[5], token[6]));
}

Flow CmdMonooff(Engine& e) {
  e.pictures.tintFilterOn = 0;
  return EndOfCommand(e.lexer);
}

Flow CmdNega(Engine& e) {
  ApplyNegative(e);
  return EndOfCommand(e.lexer);
}

Flow CmdTransparent(Engine& e) {
  TWD3_READ(rgb, ReadNumbers<3>(e.lexer));
  SceneSurfaces& s = e.surfaces;
  s.transparentRed = rgb[0];
  s.transparentGreen = rgb[1];
  s.transparentBlue = rgb[2];
  s.spriteLayer.Fill(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                     static_cast<uint8_t>(rgb[2]));
  return EndOfCommand(e.lexer);
}

Flow CmdTransrange(Engine& e) {
  TWD3_READ(n, ReadNumberParam(e.lexer));
  e.surfaces.transRange = n;
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
