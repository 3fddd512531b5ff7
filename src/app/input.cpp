// Timers, the idle hook, mouse, keys and the menu: the events that end the interpreter's waits.

#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/engine/screen_composition.h"
#include "media/music.h"
#include "save/save_point.h"
#include "script/choices.h"
#include "script/engine_reset.h"
#include "script/interpreter.h"
#include "text/message_page.h"
#include "text/wait_cursor.h"

namespace twd3 {
namespace {

bool IsClickWait(ExecState s) {
  return s == ExecState::ClickWait || s == ExecState::PageWait || s == ExecState::CommandClickWait;
}

}  // namespace

void EngineWindow::OnTimer(int id) {
  if (windowState.destroyed) return;
  script.inputReady = true;
  if (script.skipMode && IsClickWait(script.execState)) {
    if (cursor.cursorDrawn) EraseWaitCursor(*this);
    OnLButtonUp(0, 0);
  }
  if (id == kCursorTimer) {
    if (script.execState == ExecState::TextHidden) return;
    if (cursor.cursorDrawn) {
      EraseWaitCursor(*this);
    } else {
      DrawWaitCursor(*this);
    }
    cursor.cursorDrawn = !cursor.cursorDrawn;
    return;
  }
  CheckMusicLoop(*this);
  if (script.execState == ExecState::DelayWait) {
    --script.delayTicks;
    if (script.delaySkippable && script.skipMode) script.delayTicks = 0;
    if (script.delayTicks == 0) {
      script.execState = ExecState::Ready;
      RunScript(*this);
    }
  }
  if (script.execState == ExecState::Ready) RunScript(*this);
  if (script.execState == ExecState::ClickWait || script.execState == ExecState::PageWait ||
      script.execState == ExecState::ChoiceWait) {
    script.inputReady = true;
  }
  if (script.execState == ExecState::RestartPending && !windowState.destroyed) {
    StopAllSoundImmediately(*this);
    ResetEngine(*this);
  }
}

bool EngineWindow::OnIdle() {
  if (windowState.destroyed) return false;
  script.inputReady = true;
  if (script.execState == ExecState::TimerWait &&
      static_cast<uint32_t>(host.NowMs() - script.timerBase) >= script.timerWaitMs) {
    script.execState = ExecState::Ready;
    RunScript(*this);
    return true;
  }
  return false;
}

void EngineWindow::OnLButtonUp(int, int) {
  if (windowState.destroyed) return;
  if (script.trapActive) {
    if (!script.trapLabel.empty()) {
      lexer.FindLabel(script.trapLabel);
      script.execState = ExecState::Ready;
      script.trapActive = false;
    }
    return;
  }
  if (!script.inputReady) return;
  switch (script.execState) {
    case ExecState::TitleWait:
      ClickTitle(*this);
      break;
    case ExecState::ChoiceWait:
      ClickChoice(*this);
      break;
    case ExecState::ClickWait:
      script.execState = ExecState::Ready;
      StopWaitCursor(*this);
      break;
    case ExecState::PageWait:
      script.execState = ExecState::Ready;
      StopWaitCursor(*this);
      ClearPage(*this);
      TakeSavePoint(*this);
      break;
    case ExecState::CommandClickWait:
      script.execState = ExecState::Ready;
      break;
    case ExecState::SaveLoadMenu:
      // The slot menu arrives with saving and loading.
      break;
    default:
      break;
  }
}

void EngineWindow::OnRButtonDown(int, int) {
  if (windowState.destroyed) return;
  if (script.trapActive) return;
  if (script.skipMode) {
    script.skipMode = false;
    return;
  }
  if (!script.inputReady) return;
  if (script.execState == ExecState::SaveLoadMenu) return;
  // A second press without a release would lose the state the first one saved.
  if (script.execState == ExecState::TextHidden) return;
  host.SetMouseCapture(true);
  CopyAll(host.Client(), surfaces.spriteWorkSurface);
  CopyAll(surfaces.sceneSurface, surfaces.screenSurface);
  host.RequestRepaint();
  script.savedExecState = script.execState;
  script.execState = ExecState::TextHidden;
}

void EngineWindow::OnRButtonUp(int, int) {
  if (windowState.destroyed) return;
  if (script.execState != ExecState::TextHidden) return;
  host.SetMouseCapture(false);
  script.execState = script.savedExecState;
  CopyAll(surfaces.spriteWorkSurface, surfaces.screenSurface);
  host.RequestRepaint();
}

void EngineWindow::OnKeyDown(int key) {
  if (key == kKeyBackspace || key == kKeyEnter || key == kKeySpace) OnLButtonUp(0, 0);
}

void EngineWindow::OnCommand(int id) {
  if (windowState.destroyed || !MenuHas(id)) return;
  switch (id) {
    case kCmdFullScreen:
      ToggleFullScreen();
      break;
    case kCmdVersion:
      ShowBox(Message("Talewind 3 Version 2.32"));
      break;
    case kCmdExit:
      host.PostClose();
      break;
    case kCmdRestart:
      Restart();
      break;
    case kCmdSkip:
      script.skipMode = true;
      if (script.execState == ExecState::ClickWait || script.execState == ExecState::PageWait) {
        StopWaitCursor(*this);
      }
      break;
    default:
      // Load and save arrive with the slot menu.
      break;
  }
}

void EngineWindow::Restart() {
  host.KillTimer(kMainTimer);
  const bool textWait =
      script.execState == ExecState::ClickWait || script.execState == ExecState::PageWait;
  if (textWait) StopWaitCursor(*this);
  if (Ask(Message("リセットしてもよいですか？"))) {
    script.execState = ExecState::RestartPending;
  } else if (textWait) {
    ShowWaitCursor(*this, script.execState == ExecState::ClickWait ? 0 : 1);
  }
  host.SetTimer(kMainTimer, 100);
}

}  // namespace twd3
