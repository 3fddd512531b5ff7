#include "app/engine_app.h"

#include <system_error>
#include <utility>

#include "app/config_file.h"
#include "app/engine_window.h"
#include "engine/music.h"
#include "engine/read_text_memory.h"
#include "formats/bytes.h"
#include "formats/sjis.h"
#include "script/lexer.h"

namespace twd3 {

EngineApp::EngineApp(Host& host) : host_(host) {}

EngineApp::~EngineApp() = default;

bool EngineApp::InitInstance() {
  // The command line's choices stay; twd3.def is read afresh.
  AppConfig fresh;
  fresh.warp = std::move(config_.warp);
  fresh.watch = config_.watch;
  fresh.translation = std::move(config_.translation);
  fresh.translationName = std::move(config_.translationName);
  config_ = std::move(fresh);
  if (!host_.AcquireInstanceLock()) {
    host_.Window().MessageBox(host_.Window().AppName(), "同時に二つ実行しないでください");
    return false;
  }
  locked_ = true;
  // A run that crashed left its temporary MIDI copy behind.
  GameFolder::RemoveStaleTempFolders();
  std::error_code configError;
  if (auto bytes = host_.Folder().Read("twd3.def", kMaxConfigFileBytes, configError)) {
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (ParseConfig(text, config_) == ConfigResult::kTooManyPlugins) {
      host_.Window().MessageBox(host_.Window().AppName(), "spi登録は２０個までです。");
      return false;
    }
  } else if (configError != std::errc::no_such_file_or_directory) {
    host_.Window().Warn("cannot read twd3.def: " + configError.message() + "; using the defaults");
  }
  GameFolder& folder = host_.Folder();
  folder.SetWriteFallback(folder.WriteFallbackFor(SjisToUtf8(config_.windowCaption)));
  FindLanguages();
  // A run killed while it saved left its temporary file beside the save.
  folder.RemoveStaleWriteTemporaries();
  // Full screen the player chose last time, as twd3.def's "full" would.
  if (host_.Settings().fullScreen) config_.startFullScreen = true;
  window_ = std::make_unique<EngineWindow>(host_, config_);
  return true;
}

void EngineApp::FindLanguages() {
  config_.translations = FindTranslations(host_.Folder(), SjisToUtf8(config_.windowCaption),
                                          [this](const std::string& w) { host_.Window().Warn(w); });
  if (config_.translation) {
    // The file the command line named is one of the choices, in place of a found one of its
    // language.
    FoundTranslation given;
    given.fileName = config_.translationName;
    given.code = given.fileName.substr(0, given.fileName.rfind('.'));
    given.catalog = config_.translation;
    given.label = TranslationLabel(*given.catalog, given.code);
    std::erase_if(config_.translations,
                  [&](const FoundTranslation& t) { return AsciiLower(t.code) == AsciiLower(given.code); });
    config_.translations.insert(config_.translations.begin(), std::move(given));
    return;
  }
  if (const FoundTranslation* chosen =
          ChosenTranslation(config_.translations, host_.Settings().translation)) {
    config_.translation = chosen->catalog;
    config_.translationName = chosen->fileName;
  }
}

int EngineApp::ExitInstance() {
  host_.Media().SendMedia("stop myavi");
  host_.Media().SendMedia("close myavi");
  if (window_) {
    // A window that never closed (the host's loop ended first) still has its reading to keep.
    WriteReadTextMemory(window_->engine, true);
    StopMidi(window_->engine);
    StopCd(window_->engine, true);
  } else {
    StopCdDevice(host_.Media());
  }
  host_.Window().SetFullScreen(false);
  // The temporary MIDI copy goes even when no sequence was open.
  host_.Folder().RemoveTempFile(kMidiCopyName);
  return 0;
}

bool EngineApp::WindowOpen() const {
  return window_ && !window_->Destroyed();
}

void EngineApp::OnTimer(int id) {
  if (!WindowOpen()) return;
  window_->OnTimer(id);
  window_->ShowSkipState();
}

bool EngineApp::OnIdle() {
  if (!WindowOpen()) return false;
  const bool more = window_->OnIdle();
  window_->ShowSkipState();
  return more;
}

void EngineApp::OnPaint() {
  if (WindowOpen()) window_->OnPaint();
}

void EngineApp::OnMouseMove(int x, int y) {
  if (WindowOpen()) window_->OnMouseMove(x, y);
}

void EngineApp::OnLButtonUp(int x, int y) {
  if (!WindowOpen()) return;
  window_->OnLButtonUp(x, y);
  window_->ShowSkipState();
}

void EngineApp::OnRButtonDown(int x, int y) {
  if (!WindowOpen()) return;
  window_->OnRButtonDown(x, y);
  window_->ShowSkipState();
}

void EngineApp::OnRButtonUp(int x, int y) {
  if (WindowOpen()) window_->OnRButtonUp(x, y);
}

void EngineApp::OnKeyDown(int key) {
  if (!WindowOpen()) return;
  window_->OnKeyDown(key);
  window_->ShowSkipState();
}

void EngineApp::OnCommand(int id) {
  if (!WindowOpen()) return;
  window_->OnCommand(id);
  window_->ShowSkipState();
}

void EngineApp::OnClose() {
  if (!WindowOpen()) return;
  window_->OnClose();
  if (window_->Destroyed()) scriptError_ = window_->engine.script.failed;
}

void EngineApp::OnKillFocus() {
  if (WindowOpen()) window_->OnKillFocus();
}

void EngineApp::OnMouseWheel(int notches) {
  if (!WindowOpen()) return;
  window_->OnMouseWheel(notches);
  window_->ShowSkipState();
}

void EngineApp::OnPadButton(PadButton button, bool down) {
  if (!WindowOpen()) return;
  window_->OnPadButton(button, down);
  window_->ShowSkipState();
}

}  // namespace twd3
