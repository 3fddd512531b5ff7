#include "app/engine_window.h"

#include "graphics/blit.h"
#include "graphics/clipping.h"
#include "media/music.h"
#include "platform/sjis.h"
#include "script/choices.h"
#include "script/engine_reset.h"

namespace twd3 {

EngineWindow::EngineWindow(Host& h, AppConfig& c)
    : host(h), config(c), lexer(script.scenario, script.readPos, variables, *this) {
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) blendTable[i * 256 + j] = static_cast<uint8_t>(i * j / 255);
  }
  MenuModel menu;
  menu.withFilePopup = !config.autoSaveMode;
  host.CreateWindow(SjisToUtf8(config.windowCaption), menu);
  surfaces.CreateAll();
  windowState.firstPaintPending = 1;
  // Showing the window paints it at once, and the first paint starts the game.
  OnPaint();
  if (config.startFullScreen) OnCommand(kCmdFullScreen);
  host.SetTimer(kMainTimer, 100);
}

EngineWindow::~EngineWindow() = default;

void EngineWindow::OnPaint() {
  if (windowState.destroyed) return;
  if (windowState.firstPaintPending) {
    windowState.firstPaintPending = 0;
    ResetEngine(*this);
  }
  if (!windowState.moviePlaying && !windowState.destroyed) PresentScreen();
}

void EngineWindow::PresentScreen() {
  PresentRect(0, 0, SceneSurfaces::kWidth, SceneSurfaces::kHeight);
}

void EngineWindow::PresentRect(int left, int top, int right, int bottom) {
  const Surface& screen = surfaces.screenSurface;
  const Rect area =
      ClipRect(Rect{left, top, right, bottom}, ClientFrame::kWidth, ClientFrame::kHeight);
  if (screen.Empty() || area.Empty()) return;
  CopyRect(screen, host.Client(), area);
  host.ShowClient(area);
}

void EngineWindow::SetCaption(const std::string& sjis) {
  host.SetCaption(SjisToUtf8(sjis));
}

bool EngineWindow::MenuHas(int id) const {
  switch (id) {
    case kCmdLoad:
    case kCmdSave:
      return !config.autoSaveMode;
    case kCmdFullScreen:
    case kCmdVersion:
    case kCmdExit:
    case kCmdRestart:
    case kCmdSkip:
      return true;
    default:
      return false;
  }
}

void EngineWindow::ToggleFullScreen() {
  if (!windowState.fullScreen) {
    host.SetFullScreen(true);
    host.AttachMenu(false);
  } else {
    host.AttachMenu(true);
    host.SetFullScreen(false);
  }
  windowState.fullScreen = !windowState.fullScreen;
  if (!windowState.destroyed) PresentScreen();
}

void EngineWindow::OnKillFocus() {
  if (windowState.fullScreen) ToggleFullScreen();
}

void EngineWindow::OnMouseMove(int x, int y) {
  if (windowState.fullScreen) {
    if (!windowState.menuBarShown && y < 3) {
      host.AttachMenu(true);
      host.RequestRepaint();
      windowState.menuBarShown = 1;
    } else if (windowState.menuBarShown && y > 20) {
      host.AttachMenu(false);
      host.RequestRepaint();
      windowState.menuBarShown = 0;
    }
  }
  if (script.execState == ExecState::ChoiceWait || script.execState == ExecState::TitleWait) {
    HoverChoices(*this, x, y);
  }
}

void EngineWindow::OnClose() {
  if (windowState.destroyed) return;
  host.KillTimer(kMainTimer);
  host.KillTimer(kCursorTimer);
  if (!windowState.quitRequested && !Ask(Message("終了しますか"))) {
    host.SetTimer(kMainTimer, 100);
    if (cursor.cursorBlinking) host.SetTimer(kCursorTimer, 500);
    return;
  }
  surfaces.ReleaseAll();
  script.scenario = ScenarioBuffer{};
  // The window's wave sound ends with it.
  host.StopWave();
  windowState.destroyed = true;
  host.DestroyWindow();
}

void EngineWindow::ShowBox(const std::string& sjisText, const std::string& sjisCaption) {
  // A modal box takes the keyboard focus from the window.
  OnKillFocus();
  host.MessageBox(sjisCaption.empty() ? host.AppName() : SjisToUtf8(sjisCaption),
                  SjisToUtf8(sjisText));
}

bool EngineWindow::Ask(const std::string& sjisText) {
  OnKillFocus();
  return host.AskYesNo(host.AppName(), SjisToUtf8(sjisText));
}

void EngineWindow::ScenarioError(const std::string& sjisMessage) {
  // Only the first error is reported: the scenario stops there.
  if (script.failed) return;
  script.failed = true;
  windowState.quitRequested = 1;
  host.KillTimer(kMainTimer);
  host.KillTimer(kCursorTimer);
  StopMusicImmediately(*this);
  ShowBox(sjisMessage);
  host.PostClose();
}

}  // namespace twd3
