// PRINT, MOSAICOUT, QUAKEX, QUAKEY and ZOOM.
#include <array>

#include "engine/command_table.h"
#include "engine/effects.h"
#include "engine/engine.h"
#include "engine/filters.h"
#include "engine/pictures.h"
#include "engine/save_point.h"
#include "engine/screen.h"
#include "engine/transitions.h"
#include "graphics/blit.h"
#include "script/params.h"

namespace twd3 {
namespace {

constexpr uint32_t kMosaicIntervalMs = 150;

// The composed scene, tinted when the filter is on, into screenSurface.
void SceneToScreen(Engine& e) {
  CopyAll(e.surfaces.sceneSurface, e.surfaces.screenSurface);
  ApplyTintIfOn(e);
}

// The effects start from the scene of the last PRINT, without the text window.
void ShowSceneForEffect(Engine& e) {
  e.text.windowDimmed = 0;
  SceneToScreen(e);
  e.PresentScreen();
}

Flow Quake(Engine& e, void (*shake)(Engine&, int32_t)) {
  ShowSceneForEffect(e);
  TWD3_READ(n, ReadNumberParam(e.lexer));
  shake(e, n);
  return EndOfCommand(e.lexer);
}

}  // namespace

Flow CmdPrint(Engine& e) {
  SceneSurfaces& s = e.surfaces;
  if (e.text.windowDimmed) {
    // The text window leaves the display with the old picture, before anything changes.
    e.text.windowDimmed = 0;
    CopyAll(s.sceneSurface, s.screenSurface);
    e.PresentScreen();
  }
  BuildScene(e);
  TWD3_READ(n, ReadNumberParam(e.lexer));
  switch (n) {
    case 0:
      SceneToScreen(e);
      e.PresentScreen();
      break;
    case 1:
      SceneToScreen(e);
      RevealColumns(e);
      break;
    case 2:
      // With the tint on, screenSurface already holds the tinted scene: the spiral shows no change.
      ApplyTintIfOn(e);
      RevealSpiral(e, s.sceneSurface);
      break;
    case 3:
      RevealDissolve(e, s.sceneSurface);
      break;
    case 4:
      SceneToScreen(e);
      MosaicIn(e, kMosaicIntervalMs);
      break;
    case 5:
      SceneToScreen(e);
      RevealColumnWave(e);
      break;
    case 6:
      SceneToScreen(e);
      RevealRows(e);
      break;
    case 7:
      SceneToScreen(e);
      RevealRowWave(e);
      break;
    case 8: {
      e.lexer.SkipParamSeparators();
      TWD3_READ(divisor, ReadNumberParam(e.lexer));
      Crossfade(e, divisor);
      break;
    }
    default:
      e.ScenarioError(Message("PRINTへのパラメータが範囲外です"));
      return Flow::End;
  }
  e.script.execState = ExecState::Ready;
  if (EndOfCommand(e.lexer) == Flow::End) return Flow::End;
  TakeSavePoint(e);
  return Flow::End;
}

Flow CmdMosaicout(Engine& e) {
  SceneSurfaces& s = e.surfaces;
  SceneToScreen(e);
  e.PresentScreen();
  MosaicOut(e, kMosaicIntervalMs);
  e.text.windowDimmed = 0;
  // What the window shows now becomes the picture that repaints and text output start from.
  CopyAll(e.window.Client(), s.screenSurface);
  ClearSpriteLayer(e);
  return EndOfCommand(e.lexer);
}

Flow CmdQuakex(Engine& e) {
  return Quake(e, ShakeHorizontal);
}
Flow CmdQuakey(Engine& e) {
  return Quake(e, ShakeVertical);
}

Flow CmdZoom(Engine& e) {
  std::array<int32_t, 2> at{};
  TWD3_READ(xy, ReadNumbers<2>(e.lexer, &at));
  const int32_t x = xy[0];
  const int32_t y = xy[1];
  if (x < 0 || x > 9 || y < 0 || y > 9) {
    e.lexer.MarkAt(at[x < 0 || x > 9 ? 0 : 1]);
    e.ScenarioError(Message("命令：ZOOM x yへのパラメータは0～9"));
    return Flow::End;
  }
  ShowSceneForEffect(e);
  ZoomInOut(e, x, y);
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
