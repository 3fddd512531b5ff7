#include "engine/engine_reset.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.h"
#include "engine/flags_file.h"
#include "engine/pictures.h"
#include "engine/save_point.h"
#include "engine/warp.h"
#include "script/diagnostic.h"
#include "script/scenario_loader.h"

namespace twd3 {

void ResetEngine(Engine& e) {
  e.random.Seed(e.clock.RandomSeed());
  e.warpTarget = -1;
  ++e.resets;
  // A new game has nothing to roll back to.
  e.save.history.clear();
  e.save.waitPassed = false;

  TextState& t = e.text;
  const int32_t boldShift = t.boldShift;  // survives resets
  t = TextState{};
  t.boldShift = boldShift;
  t.fontFace = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";  // "ＭＳ 明朝"

  e.media.fadeStepMs = 0;
  e.media.fadeOutOn = 0;
  e.pictures.archiveMode = 0;
  e.windowState.moviePlaying = 0;
  e.surfaces.transRange = 0;
  e.script.gosubDepth = 0;
  e.script.trapActive = false;
  e.media.bgWaveName = "none";
  e.media.mediaMode = 0;
  e.media.currentMedium = 0;
  e.windowState.quitRequested = 0;
  e.variables.Clear();
  e.media.loopMusic = 1;
  e.media.cdLoopTrack = 0;
  e.script.inputReady = true;
  e.script.skipMode = false;
  e.pictures.tintFilterOn = 0;
  ReadGlobalFlags(e);
  e.pictures.backgroundName.clear();
  FinishBacklogPage(e.backlog);
  e.surfaces.textLayer.Fill(1, 1, 1);
  e.media.midiFileName.clear();
  e.surfaces.transparentRed = 255;
  e.surfaces.transparentGreen = 0;
  e.surfaces.transparentBlue = 255;
  e.media.cdTrack = 0;
  e.cursor.cursorFiles = {"cursor0.bmp", "cursor1.bmp"};
  for (int i = 0; i < 2; ++i) LoadPicture(e, e.cursor.cursorFiles[i], e.surfaces.cursorPictures[i]);
  e.SetCaption(e.config.windowCaption);
  e.surfaces.screenSurface.Fill(0, 0, 0);
  e.PresentScreen();
  e.surfaces.spriteLayer.Fill(255, 0, 255);
  e.surfaces.backgroundSurface.Fill(0, 0, 0);
  e.surfaces.sceneSurface.Fill(0, 0, 0);
  for (SpriteSlot& slot : e.pictures.sprites) slot = SpriteSlot{};

  e.script.readPos = 0;
  e.sourceTexts.Clear();
  e.lexer.MarkAt(-1);
  const ScenarioLoad load = LoadScenario(
      e.folder, e.script.scenario, e.LatinText() ? LetterCase::kAlsoWritten : LetterCase::kFolded);
  PlanTranslationForScenario(e);
  // A first file that is there but cannot be read (a damaged disc) is the error to show, not
  // the *START its lost text lacks; a folder in its place is no scenario, as before.
  const ScenarioLoad::Failure* unreadableFirst = nullptr;
  for (const ScenarioLoad::Failure& failure : load.unreadable) {
    if ((failure.name == "0.txt" || failure.name == "0.scp") &&
        failure.error != std::errc::is_a_directory && failure.error != FileError::kNotRegular) {
      unreadableFirst = &failure;
      continue;
    }
    e.window.Warn("cannot read " + failure.name + ": " + failure.error.message());
  }
  if (unreadableFirst) {
    e.script.readPos = -1;
    e.script.execState = ExecState::Ready;
    ErrorDetail detail;
    detail.stderrMessage =
        "cannot read " + unreadableFirst->name + ": " + unreadableFirst->error.message();
    e.ScenarioError(FormatMessage("シナリオファイル%sを読み込めません", unreadableFirst->name),
                    detail);
    return;
  }
  e.script.readPos = load.Loaded() ? 0 : -1;
  e.script.execState = ExecState::Ready;
  if (load.status == ScenarioLoad::Status::kTooLarge) {
    static_assert(kMaxScenarioBytes == uint64_t{256} << 20, "the messages name the limit");
    e.window.Warn("the scenario files hold " + std::to_string(load.totalBytes) +
                  " bytes together; the limit is " + std::to_string(kMaxScenarioBytes) +
                  " (256 MB)");
    e.ScenarioError(Message("シナリオファイルが大きすぎます（256MBまで）"));
    return;
  }
  if (load.status == ScenarioLoad::Status::kBadCharacter) {
    const ScenarioLoad::BadCharacter& bad = load.badCharacter;
    e.window.Report(FormatDiagnostic(BadCharacterDiagnostic(bad)));
    ErrorDetail reported;
    reported.reported = true;
    e.ScenarioError(FormatMessage("シナリオファイル%sにShift_JISで表せない文字があります",
                                  bad.file + Message("の" + std::to_string(bad.line) + "行目")),
                    reported);
    return;
  }
  if (load.status == ScenarioLoad::Status::kNoScenario) {
    e.ScenarioError(Message("シナリオファイルがありません"));
    return;
  }
  e.lexer.FindLabel("*START");
  if (!e.config.warp.empty() && !e.Failed()) {
    const std::string place = std::exchange(e.config.warp, {});
    if (!Warp(e, place)) return;
  }
  TakeSavePoint(e);
}

}  // namespace twd3
