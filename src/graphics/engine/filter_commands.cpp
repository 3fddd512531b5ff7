// MONO, MONOCRO, MONOOFF, NEGA, TRANSPARENT, TRANSRANGE.
#include <string>

#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/engine/filters.h"
#include "graphics/engine/screen_composition.h"
#include "graphics/hex_pair.h"
#include "graphics/pixel_filters.h"
#include "script/command_table.h"

namespace twd3 {

// The tint overwrites sceneSurface itself, so the untinted colours are gone until the scene is
// composed again. The copy also replaces any text window on screenSurface.
void ApplyTint(EngineWindow& w, int red, int green, int blue) {
  ApplyTintPixels(w.surfaces.sceneSurface, red, green, blue);
  CopyAll(w.surfaces.sceneSurface, w.surfaces.screenSurface);
}

void ApplyTintIfOn(EngineWindow& w) {
  if (w.pictures.tintFilterOn) {
    ApplyTint(w, w.pictures.tintRed, w.pictures.tintGreen, w.pictures.tintBlue);
  }
}

// Inverting works in place, so a second call works on the already inverted scene.
void ApplyNegative(EngineWindow& w) {
  InvertPixels(w.surfaces.sceneSurface);
  CopyAll(w.surfaces.sceneSurface, w.surfaces.screenSurface);
  w.PresentScreen();
}

namespace {

// The tint goes on now and stays on for every picture shown after it.
Flow Tint(EngineWindow& w, int red, int green, int blue) {
  // Stored so that ApplyTintIfOn can repeat the same tint on later pictures.
  w.pictures.tintRed = red;
  w.pictures.tintGreen = green;
  w.pictures.tintBlue = blue;
  ApplyTint(w, red, green, blue);
  w.pictures.tintFilterOn = 1;
  w.PresentScreen();
  // The copy in ApplyTint removed the text window from screenSurface, so it is dimmed and drawn
  // again, which presents a second time.
  if (w.text.windowDimmed) DrawTextWindow(w);
  w.lexer.EndStatement();
  return Flow::Continue;
}

}  // namespace

Flow CmdMono(EngineWindow& w) {
  return Tint(w, 255, 255, 255);
}

Flow CmdMonocro(EngineWindow& w) {
  const std::string token = w.lexer.ReadToken();
  if (w.script.failed) return Flow::End;
  // One leading character and six digits: "#ff8000" gives 255, 128, 0. The length is the only
  // check made here.
  if (token.size() != 7) {
    w.ScenarioError(Message("命令MONOCRO:ＲＧＢ指定はMONOCRO #rrggbb rr,gg,bbは二桁の１６進数"));
    return Flow::End;
  }
  return Tint(w, HexPairValue(token[1], token[2]), HexPairValue(token[3], token[4]),
              HexPairValue(token[5], token[6]));
}

Flow CmdMonooff(EngineWindow& w) {
  // Only the flag changes; pixels already tinted stay so until the scene is composed again.
  w.pictures.tintFilterOn = 0;
  w.lexer.EndStatement();
  return Flow::Continue;
}

Flow CmdNega(EngineWindow& w) {
  ApplyNegative(w);
  w.lexer.EndStatement();
  return Flow::Continue;
}

Flow CmdTransparent(EngineWindow& w) {
  Lexer& lx = w.lexer;
  int32_t rgb[3];
  // All three numbers are read before any is stored, so a failed read leaves the old key and layer
  // intact.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) lx.SkipParamSeparators();
    rgb[i] = lx.ReadNumber();
    if (w.script.failed) return Flow::End;
  }
  SceneSurfaces& s = w.surfaces;
  s.transparentRed = rgb[0];
  s.transparentGreen = rgb[1];
  s.transparentBlue = rgb[2];
  // Filling the layer with the key wipes its sprites and makes it transparent under the new key,
  // given channels within 0 to 255.
  s.spriteLayer.Fill(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                     static_cast<uint8_t>(rgb[2]));
  lx.EndStatement();
  return Flow::Continue;
}

Flow CmdTransrange(EngineWindow& w) {
  const int32_t n = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  w.surfaces.transRange = n;
  w.lexer.EndStatement();
  return Flow::Continue;
}

}  // namespace twd3
