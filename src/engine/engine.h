#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/config.h"
#include "engine/text_events.h"
#include "engine/translation.h"
#include "formats/font.h"
#include "graphics/picture_state.h"
#include "graphics/scene_surfaces.h"
#include "media/media_state.h"
#include "platform/host.h"
#include "save/global_flags.h"
#include "save/save_state.h"
#include "script/choice_state.h"
#include "script/diagnostic.h"
#include "script/lexer.h"
#include "script/random.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "text/backlog.h"
#include "text/read_text.h"
#include "text/text_state.h"

namespace twd3 {

// The window's own flags.
struct WindowState {
  int32_t fullScreen = 0;
  int32_t menuBarShown = 0;
  int32_t firstPaintPending = 1;
  int32_t moviePlaying = 0;
  int32_t quitRequested = 0;
  bool destroyed = false;
  // The gamepad's fast-forward button is held (it does what Ctrl does).
  bool padFastForward = false;
};

// The owner of all engine state, one plain struct per subsystem, and of the host's interfaces.
// The script's commands are free functions over this object; the window messages that drive it
// live a floor up, in the application.
class Engine : public ScriptErrorSink {
 public:
  static constexpr int kMainTimer = 1;
  static constexpr int kCursorTimer = 5;

  Engine(Host& host, AppConfig& config);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool Destroyed() const { return windowState.destroyed; }
  // The text kept in its case and laid out as Latin text: asked for by twd3.def's latin-text (or a
  // translation, through config.latinText) or by the player's latin_text setting; and while a
  // Latin translation's words are drawn (TranslationState::latinInk).
  bool LatinText() { return config.latinText || host.Settings().latinText || translation.latinInk; }

  void ScenarioError(const std::string& sjisMessage) override;
  // The same, with what standard error says beside the box. The error is reported at the
  // lexer's mark (where the item being read began).
  void ScenarioError(const std::string& sjisMessage, const ErrorDetail& detail) override;
  // A warning for the game's author at a buffer position (or none, -1); UTF-8 text.
  void Warning(int64_t pos, const std::string& message, const std::vector<std::string>& notes = {});
  // A diagnostic at a buffer position, its source line in the author's spelling.
  Diagnostic DiagnosticAt(int64_t pos, Diagnostic::Severity severity, const std::string& message);
  // A modal box (OK button) and a Yes/No question; texts are Shift_JIS. An empty caption means the
  // application's name.
  void ShowBox(const std::string& sjisText, const std::string& sjisCaption = {});
  bool Ask(const std::string& sjisText);
  void ToggleFullScreen();
  // A modal box takes the keyboard focus, and with it full screen.
  void LoseFocus();
  void SetCaption(const std::string& sjis);
  // Copies screenSurface (or a part) to the client area and shows it.
  void PresentScreen();
  void PresentRect(int left, int top, int right, int bottom);
  // PresentScreen for a step of a transition: it returns once the display has shown the step.
  void PresentFrame();

  Host& host;
  HostClock& clock;
  HostWindow& window;
  GameFolder& folder;
  MediaDevice& device;
  AppConfig& config;

  WindowState windowState;
  ScriptState script;
  Variables variables;
  ScriptRandom random;
  GlobalFlags globalFlags;
  SaveState save;
  TextState text;
  CursorState cursor;
  BacklogState backlog;
  ReadingState reading;
  ReadTextState readText;
  ChoiceState choices;
  SceneSurfaces surfaces;
  PictureState pictures;
  MediaState media;
  TextEventState textEvents;
  TranslationState translation;
  FontLibrary fonts;
  Lexer lexer;
  // The scenario files as written, for the source lines of diagnostics.
  SourceTexts sourceTexts;
  // Names whose spelling has been compared with the game folder's files.
  std::set<std::string> checkedNames;
  // Files named on standard error as ones that do not play, each once.
  std::set<std::string> toldFiles;
  // Ticks since --watch last looked at the scenario files.
  int32_t watchTicks = 0;
  // Where --warp goes at the start's first wait (a buffer position), or -1.
  int32_t warpTarget = -1;
  // Engine resets so far: a game's end is seen by the one after it.
  int32_t resets = 0;
};

}  // namespace twd3
