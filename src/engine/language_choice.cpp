#include "engine/language_choice.h"

#include "engine/engine.h"
#include "engine/player_actions.h"
#include "engine/translation.h"

namespace twd3 {
namespace {

// The page drawn again from its save point, and read on to the text wait the player stood at.
void DrawPageAgain(Engine& e) {
  const ExecState s = e.script.execState;
  const int64_t at = s == ExecState::ClickWait || s == ExecState::PageWait ? e.reading.waitPos : -1;
  if (!ShowPageAgain(e) || at < 0) return;
  e.translation.replayTo = at;
  e.script.skipMode = true;
}

}  // namespace

void ChooseLanguage(Engine& e, int index) {
  const auto& found = e.config.translations;
  if (index >= static_cast<int>(found.size())) return;
  PlayerSettings& settings = e.host.Settings();
  if (index < 0) {
    SetTranslation(e, nullptr, {});
    settings.translation = "original";
  } else {
    SetTranslation(e, found[index].catalog, found[index].fileName);
    settings.translation = found[index].code;
  }
  e.host.SaveSettings();
  DrawPageAgain(e);
}

void SwitchLanguage(Engine& e) {
  TranslationState& t = e.translation;
  if (!t.catalog) {
    e.window.Notice("翻訳が選ばれていません");
    return;
  }
  t.showOriginal = !t.showOriginal;
  DrawPageAgain(e);
  e.window.Notice(t.showOriginal ? "原文" : "翻訳");
}

bool LanguageShown(const Engine& e, int index) {
  const TranslationState& t = e.translation;
  if (index < 0) return !t.catalog;
  const auto& found = e.config.translations;
  return index < static_cast<int>(found.size()) && t.catalog == found[index].catalog;
}

}  // namespace twd3
