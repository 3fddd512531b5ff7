#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/app_config.h"
#include "graphics/picture_state.h"
#include "graphics/scene_surfaces.h"
#include "media/media_state.h"
#include "platform/font.h"
#include "platform/host.h"
#include "script/lexer.h"
#include "script/random.h"
#include "script/script_state.h"
#include "script/variables.h"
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
};

// The choices on screen (SELECT, TITLE) and the highlighted entry.
struct ChoiceState {
  int32_t choiceCount = 0;
  int32_t choiceCol = 0;
  int32_t choiceRow = 0;
  int32_t choiceCells = 0;
  std::array<std::string, 10> choiceText;
  std::array<std::string, 10> choiceLabel;
  int32_t hoverIndex = -1;
};

// The one window and the owner of all engine state, one plain struct per subsystem. The
// subsystems' commands are free functions over this object.
class EngineWindow : public ScriptErrorSink {
 public:
  static constexpr int kMainTimer = 1;
  static constexpr int kCursorTimer = 5;

  // Creates and shows the window; the first paint resets the engine before this returns.
  EngineWindow(Host& host, AppConfig& config);
  ~EngineWindow() override;
  EngineWindow(const EngineWindow&) = delete;
  EngineWindow& operator=(const EngineWindow&) = delete;

  // Window messages.
  void OnPaint();
  void OnTimer(int id);
  bool OnIdle();
  void OnMouseMove(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnRButtonDown(int x, int y);
  void OnRButtonUp(int x, int y);
  void OnKeyDown(int key);
  void OnCommand(int id);
  void OnClose();
  void OnKillFocus();

  // Whether the menu now holds command `id`.
  bool MenuHas(int id) const;
  bool Destroyed() const { return windowState.destroyed; }

  void ScenarioError(const std::string& sjisMessage) override;
  // A modal box (OK button) and a Yes/No question; texts are Shift_JIS. An empty caption means the
  // application's name.
  void ShowBox(const std::string& sjisText, const std::string& sjisCaption = {});
  bool Ask(const std::string& sjisText);
  void ToggleFullScreen();
  void SetCaption(const std::string& sjis);
  // Copies screenSurface (or a part) to the client area and shows it.
  void PresentScreen();
  void PresentRect(int left, int top, int right, int bottom);

  Host& host;
  AppConfig& config;

  std::array<uint8_t, 256 * 256> blendTable{};
  WindowState windowState;
  ScriptState script;
  Variables variables;
  ScriptRandom random;
  GlobalFlags globalFlags;
  TextState text;
  CursorState cursor;
  ChoiceState choices;
  SceneSurfaces surfaces;
  PictureState pictures;
  MediaState media;
  FontLibrary fonts;
  Lexer lexer;

 private:
  void Restart();
};

}  // namespace twd3
