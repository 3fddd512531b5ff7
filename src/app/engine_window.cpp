#include "app/engine_window.h"

#include "engine/backlog_view.h"
#include "engine/choices.h"
#include "engine/engine_reset.h"
#include "engine/music.h"
#include "engine/read_text_memory.h"
#include "engine/slot_menu.h"
#include "formats/sjis.h"

namespace twd3 {

EngineWindow::EngineWindow(Host& host, AppConfig& config)
    : engine(host, config), menu_(!config.autoSaveMode, &engine) {
  engine.window.CreateWindow(SjisToUtf8(config.windowCaption), menu_.Model());
  engine.surfaces.CreateAll(engine.window.TakePictureMemory());
  engine.windowState.firstPaintPending = 1;
  // Showing the window paints it at once, and the first paint starts the game.
  OnPaint();
  if (config.startFullScreen) OnCommand(kCmdFullScreen);
  engine.clock.SetTimer(Engine::kMainTimer, 100);
  constructed_ = true;
}

EngineWindow::~EngineWindow() = default;

void EngineWindow::OnPaint() {
  if (engine.windowState.destroyed) return;
  if (engine.windowState.firstPaintPending) {
    engine.windowState.firstPaintPending = 0;
    ResetEngine(engine);
  }
  if (engine.backlog.open) {
    DrawBacklog(engine);
    return;
  }
  if (!engine.windowState.moviePlaying && !engine.windowState.destroyed) engine.PresentScreen();
}

void EngineWindow::OnKillFocus() {
  engine.LoseFocus();
}

void EngineWindow::OnMouseMove(int x, int y) {
  WindowState& ws = engine.windowState;
  if (ws.fullScreen) {
    if (!ws.menuBarShown && y < 3) {
      engine.window.AttachMenu(true);
      engine.window.RequestRepaint();
      ws.menuBarShown = 1;
    } else if (ws.menuBarShown && y > 20) {
      engine.window.AttachMenu(false);
      engine.window.RequestRepaint();
      ws.menuBarShown = 0;
    }
  }
  if (engine.backlog.open) return;
  const ExecState state = engine.script.execState;
  if (state == ExecState::ChoiceWait || state == ExecState::TitleWait) HoverChoices(engine, x, y);
  if (state == ExecState::SaveLoadMenu) HoverSlotMenu(engine, x, y);
}

void EngineWindow::OnClose() {
  if (engine.windowState.destroyed) return;
  CloseBacklog(engine);
  engine.clock.KillTimer(Engine::kMainTimer);
  engine.clock.KillTimer(Engine::kCursorTimer);
  if (!engine.windowState.quitRequested && !engine.Ask(Message("終了しますか"))) {
    engine.clock.SetTimer(Engine::kMainTimer, 100);
    if (engine.cursor.cursorBlinking) engine.clock.SetTimer(Engine::kCursorTimer, 500);
    return;
  }
  WriteReadTextMemory(engine, true);
  engine.window.KeepPictureMemory(engine.surfaces.ReleaseAll());
  engine.script.scenario = ScenarioBuffer{};
  // The window's wave sound ends with it.
  engine.device.StopWave();
  engine.windowState.destroyed = true;
  engine.window.DestroyWindow();
}

}  // namespace twd3
