// PRINT, MOSAICOUT, QUAKEX, QUAKEY and ZOOM.
#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/engine/effects.h"
#include "graphics/engine/screen_composition.h"
#include "graphics/engine/sprite_layer.h"
#include "graphics/engine/tint.h"
#include "graphics/engine/transitions.h"
#include "save/save_point.h"
#include "script/command_table.h"

namespace twd3 {
namespace {

constexpr uint32_t kMosaicIntervalMs = 150;

// The composed scene, tinted when the filter is on, into screenSurface.
void SceneToScreen(EngineWindow& w) {
  CopyAll(w.surfaces.sceneSurface, w.surfaces.screenSurface);
  ApplyTintIfOn(w);
}

// The effects start from the scene of the last PRINT, without the text window.
void ShowSceneForEffect(EngineWindow& w) {
  w.text.windowDimmed = 0;
  SceneToScreen(w);
  w.PresentScreen();
}

Flow Continue(EngineWindow& w) {
  return w.lexer.EndStatement() ? Flow::Continue : Flow::End;
}

Flow Quake(EngineWindow& w, void (*shake)(EngineWindow&, int32_t)) {
  ShowSceneForEffect(w);
  const int32_t n = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  shake(w, n);
  return Continue(w);
}

}  // namespace

Flow CmdPrint(EngineWindow& w) {
  SceneSurfaces& s = w.surfaces;
  if (w.text.windowDimmed) {
    // The text window leaves the display with the old picture, before anything changes.
    w.text.windowDimmed = 0;
    CopyAll(s.sceneSurface, s.screenSurface);
    w.PresentScreen();
  }
  ComposeScene(w);
  const int32_t n = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  switch (n) {
    case 0:
      SceneToScreen(w);
      w.PresentScreen();
      break;
    case 1:
      SceneToScreen(w);
      RevealColumns(w);
      break;
    case 2:
      // With the tint on, screenSurface already holds the tinted scene: the spiral shows no change.
      ApplyTintIfOn(w);
      RevealSpiral(w, s.sceneSurface);
      break;
    case 3:
      RevealDissolve(w, s.sceneSurface);
      break;
    case 4:
      SceneToScreen(w);
      MosaicIn(w, kMosaicIntervalMs);
      break;
    case 5:
      SceneToScreen(w);
      RevealColumnWave(w);
      break;
    case 6:
      SceneToScreen(w);
      RevealRows(w);
      break;
    case 7:
      SceneToScreen(w);
      RevealRowWave(w);
      break;
    case 8: {
      w.lexer.SkipParamSeparators();
      const int32_t divisor = w.lexer.ReadNumber();
      if (w.script.failed) return Flow::End;
      Crossfade(w, divisor);
      break;
    }
    default:
      w.ScenarioError(Message("PRINTへのパラメータが範囲外です"));
      return Flow::End;
  }
  w.script.execState = ExecState::Ready;
  if (!w.lexer.EndStatement()) return Flow::End;
  TakeSavePoint(w);
  return Flow::End;
}

Flow CmdMosaicout(EngineWindow& w) {
  SceneSurfaces& s = w.surfaces;
  SceneToScreen(w);
  w.PresentScreen();
  MosaicOut(w, kMosaicIntervalMs);
  w.text.windowDimmed = 0;
  // What the window shows now becomes the picture that repaints and text output start from.
  CopyAll(w.host.Client(), s.screenSurface);
  ClearSpriteLayer(w);
  return Continue(w);
}

Flow CmdQuakex(EngineWindow& w) {
  return Quake(w, ShakeHorizontal);
}
Flow CmdQuakey(EngineWindow& w) {
  return Quake(w, ShakeVertical);
}

Flow CmdZoom(EngineWindow& w) {
  Lexer& lx = w.lexer;
  const int32_t x = lx.ReadNumber();
  if (w.script.failed) return Flow::End;
  lx.SkipParamSeparators();
  const int32_t y = lx.ReadNumber();
  if (w.script.failed) return Flow::End;
  if (x < 0 || x > 9 || y < 0 || y > 9) {
    w.ScenarioError(Message("命令：ZOOM x yへのパラメータは0～9"));
    return Flow::End;
  }
  ShowSceneForEffect(w);
  ZoomInOut(w, x, y);
  return Continue(w);
}

}  // namespace twd3
