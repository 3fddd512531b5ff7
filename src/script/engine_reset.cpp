#include "script/engine_reset.h"

#include "app/engine_window.h"
#include "graphics/engine/picture_loading.h"
#include "save/global_flags_file.h"
#include "save/save_point.h"
#include "script/scenario_loader.h"

namespace twd3 {

void ResetEngine(EngineWindow& w) {
  w.random.Seed(static_cast<uint32_t>(w.host.WallSeconds()));

  TextState& t = w.text;
  const int32_t boldShift = t.boldShift;  // survives resets
  t = TextState{};
  t.boldShift = boldShift;
  t.fontFace = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";  // "ＭＳ 明朝"

  w.media.fadeStepMs = 0;
  w.media.fadeOutOn = 0;
  w.pictures.archiveMode = 0;
  w.windowState.moviePlaying = 0;
  w.surfaces.transRange = 0;
  w.script.gosubDepth = 0;
  w.script.trapActive = false;
  w.media.bgWaveName = "none";
  w.media.mediaMode = 0;
  w.media.currentMedium = 0;
  w.windowState.quitRequested = 0;
  w.variables.Clear();
  w.media.loopMusic = 1;
  w.media.cdLoopTrack = 0;
  w.script.inputReady = true;
  w.script.skipMode = false;
  w.pictures.tintFilterOn = 0;
  ReadGlobalFlags(w);
  w.pictures.backgroundName.clear();
  w.surfaces.textLayer.Fill(1, 1, 1);
  w.media.midiFileName.clear();
  w.surfaces.transparentRed = 255;
  w.surfaces.transparentGreen = 0;
  w.surfaces.transparentBlue = 255;
  w.media.cdTrack = 0;
  w.cursor.cursorFiles = {"cursor0.bmp", "cursor1.bmp"};
  for (int i = 0; i < 2; ++i) LoadPicture(w, w.cursor.cursorFiles[i], w.surfaces.cursorPictures[i]);
  w.SetCaption(w.config.windowCaption);
  w.surfaces.screenSurface.Fill(0, 0, 0);
  w.PresentScreen();
  w.surfaces.spriteLayer.Fill(255, 0, 255);
  w.surfaces.backgroundSurface.Fill(0, 0, 0);
  w.surfaces.sceneSurface.Fill(0, 0, 0);
  for (SpriteSlot& slot : w.pictures.sprites) slot = SpriteSlot{};

  w.script.readPos = 0;
  const bool loaded = LoadScenario(w.host.Folder(), w.script.scenario);
  w.script.readPos = loaded ? 0 : -1;
  w.script.execState = ExecState::Ready;
  if (!loaded) {
    w.ScenarioError(Message("シナリオファイルがありません"));
    return;
  }
  w.lexer.FindLabel("*START");
  TakeSavePoint(w);
}

}  // namespace twd3
