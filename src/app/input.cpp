// Timers, the idle hook, mouse, keys and the menu: the events that end the interpreter's waits.

#include "app/engine_window.h"
#include "engine/backlog_view.h"
#include "engine/choices.h"
#include "engine/engine_reset.h"
#include "engine/interpreter.h"
#include "engine/message_page.h"
#include "engine/music.h"
#include "engine/player_actions.h"
#include "engine/read_text_memory.h"
#include "engine/save_point.h"
#include "engine/screen.h"
#include "engine/slot_menu.h"
#include "engine/wait_cursor.h"
#include "engine/watch.h"
#include "graphics/blit.h"

namespace twd3 {
namespace {

bool IsClickWait(ExecState s) {
  return s == ExecState::ClickWait || s == ExecState::PageWait || s == ExecState::CommandClickWait;
}

// Skip mode, or Ctrl (or the gamepad's button) held: click waits pass on every tick.
bool FastForward(Engine& e) {
  return e.script.skipMode || e.window.CtrlHeld() || e.windowState.padFastForward;
}

// With the player's setting, fast-forward halts at text not read before.
bool HaltsAtUnreadText(Engine& e) {
  const ExecState s = e.script.execState;
  return e.host.Settings().skipReadOnly &&
         (s == ExecState::ClickWait || s == ExecState::PageWait) && !TextWaitRead(e);
}

// Auto mode: a text wait has stood long enough for its text to be read.
bool AutoWaitOver(Engine& e) {
  const ExecState s = e.script.execState;
  if (!e.host.Settings().autoMode || (s != ExecState::ClickWait && s != ExecState::PageWait)) {
    return false;
  }
  const uint32_t waited = e.clock.NowMs() - e.reading.waitStartMs;
  // The page read aloud is heard to its end.
  return waited >= AutoWaitMs(e.reading.glyphsSinceWait, e.host.Settings().autoSpeed) &&
         !TextStillSpeaking(e);
}

}  // namespace

void EngineWindow::OnTimer(int id) {
  if (engine.windowState.destroyed) return;
  WriteReadTextMemory(engine);
  if (engine.backlog.open) return;
  engine.script.inputReady = true;
  if (FastForward(engine) && IsClickWait(engine.script.execState) && HaltsAtUnreadText(engine)) {
    // Skip mode ends here; Ctrl held just lets the text stand.
    engine.script.skipMode = false;
  } else if ((FastForward(engine) && IsClickWait(engine.script.execState)) ||
             AutoWaitOver(engine)) {
    if (engine.cursor.cursorDrawn) EraseWaitCursor(engine);
    Click();
  }
  if (id == Engine::kCursorTimer) {
    // A wait this very tick ended (auto mode, skipping) has stopped the cursor for good.
    if (engine.script.execState == ExecState::TextHidden || !engine.cursor.cursorBlinking) return;
    if (engine.cursor.cursorDrawn) {
      EraseWaitCursor(engine);
    } else {
      DrawWaitCursor(engine);
    }
    engine.cursor.cursorDrawn = !engine.cursor.cursorDrawn;
    return;
  }
  MusicLoopTick(engine);
  WatchTick(engine);
  if (engine.script.execState == ExecState::DelayWait) {
    --engine.script.delayTicks;
    if (engine.script.delaySkippable && FastForward(engine)) engine.script.delayTicks = 0;
    if (engine.script.delayTicks == 0) {
      engine.script.execState = ExecState::Ready;
      RunScript(engine);
    }
  }
  if (engine.script.execState == ExecState::Ready) RunScript(engine);
  if (engine.script.execState == ExecState::ClickWait ||
      engine.script.execState == ExecState::PageWait ||
      engine.script.execState == ExecState::ChoiceWait) {
    engine.script.inputReady = true;
  }
  if (engine.script.execState == ExecState::RestartPending && !engine.windowState.destroyed) {
    StopAllSoundImmediately(engine);
    ResetEngine(engine);
  }
}

bool EngineWindow::OnIdle() {
  if (engine.windowState.destroyed || engine.backlog.open) return false;
  engine.script.inputReady = true;
  if (engine.script.execState == ExecState::TimerWait &&
      static_cast<uint32_t>(engine.clock.NowMs() - engine.script.timerBase) >=
          engine.script.timerWaitMs) {
    engine.script.execState = ExecState::Ready;
    RunScript(engine);
    return true;
  }
  return false;
}

void EngineWindow::ShowSkipState() {
  const bool skipping = engine.script.skipMode;
  if (engine.windowState.destroyed || skipping == skipShown_) return;
  skipShown_ = skipping;
  engine.window.ShowSkipping(skipping);
}

void EngineWindow::OnLButtonUp(int, int) {
  if (engine.windowState.destroyed || engine.backlog.open) return;
  // The player's click takes the game back from auto mode, and does no more.
  if (engine.host.Settings().autoMode) {
    engine.host.Settings().autoMode = false;
    return;
  }
  Click();
}

void EngineWindow::Click() {
  if (engine.windowState.destroyed) return;
  if (engine.script.trapActive) {
    if (!engine.script.trapLabel.empty()) {
      engine.lexer.MarkAt(engine.script.trapLabelPos);
      engine.lexer.FindLabel(engine.script.trapLabel);
      engine.script.execState = ExecState::Ready;
      engine.script.trapActive = false;
    }
    return;
  }
  if (!engine.script.inputReady) return;
  switch (engine.script.execState) {
    case ExecState::TitleWait:
      ClickTitle(engine);
      break;
    case ExecState::ChoiceWait:
      if (engine.choices.hoverIndex != -1) engine.save.waitPassed = true;
      ClickChoice(engine);
      break;
    case ExecState::ClickWait:
      SendAdvanced(engine);
      MarkTextWaitRead(engine);
      engine.save.waitPassed = true;
      engine.script.execState = ExecState::Ready;
      engine.reading.glyphsSinceWait = 0;
      StopWaitCursor(engine);
      break;
    case ExecState::PageWait:
      SendAdvanced(engine);
      MarkTextWaitRead(engine);
      engine.save.waitPassed = true;
      engine.script.execState = ExecState::Ready;
      engine.reading.glyphsSinceWait = 0;
      StopWaitCursor(engine);
      ClearPage(engine);
      TakeSavePoint(engine);
      break;
    case ExecState::CommandClickWait:
      SendAdvanced(engine);
      engine.save.waitPassed = true;
      engine.script.execState = ExecState::Ready;
      break;
    case ExecState::SaveLoadMenu:
      ClickSlotMenu(engine);
      break;
    default:
      break;
  }
}

void EngineWindow::OnRButtonDown(int, int) {
  if (engine.windowState.destroyed) return;
  if (engine.backlog.open) {
    CloseBacklog(engine);
    return;
  }
  if (engine.host.Settings().autoMode) {
    engine.host.Settings().autoMode = false;
    return;
  }
  if (engine.script.trapActive) return;
  if (engine.script.skipMode) {
    engine.script.skipMode = false;
    return;
  }
  if (!engine.script.inputReady) return;
  if (engine.script.execState == ExecState::SaveLoadMenu) {
    CloseSlotMenu(engine);
    return;
  }
  // A second press without a release would lose the state the first one saved.
  if (engine.script.execState == ExecState::TextHidden) return;
  engine.window.SetMouseCapture(true);
  CopyAll(engine.window.Client(), engine.surfaces.spriteWorkSurface);
  CopyAll(engine.surfaces.sceneSurface, engine.surfaces.screenSurface);
  engine.window.RequestRepaint();
  engine.script.savedExecState = engine.script.execState;
  engine.script.execState = ExecState::TextHidden;
}

void EngineWindow::OnRButtonUp(int, int) {
  if (engine.windowState.destroyed || engine.backlog.open) return;
  if (engine.script.execState != ExecState::TextHidden) return;
  engine.window.SetMouseCapture(false);
  engine.script.execState = engine.script.savedExecState;
  CopyAll(engine.surfaces.spriteWorkSurface, engine.surfaces.screenSurface);
  engine.window.RequestRepaint();
}

void EngineWindow::OnKeyDown(int key) {
  if (engine.windowState.destroyed) return;
  if (engine.backlog.open) {
    if (key == kKeyEscape) CloseBacklog(engine);
    if (key == kKeyPageUp || key == kKeyUp) ScrollBacklog(engine, -1);
    if (key == kKeyPageDown || key == kKeyDown) ScrollBacklog(engine, 1);
    return;
  }
  if (key == kKeyPageUp) OpenBacklog(engine);
  // Shift+V beside the speech switch: the page read again.
  if (key == 'V' && engine.window.ShiftHeld()) {
    SendRepeat(engine);
  } else if (key == 'V') {
    OnCommand(kCmdSpeak);
  }
  if (key == kKeyBackspace || key == kKeyEnter || key == kKeySpace) OnLButtonUp(0, 0);
  if (key == kKeyUp || key == kKeyLeft) MoveHighlight(-1);
  if (key == kKeyDown || key == kKeyRight) MoveHighlight(1);
  if (key == kKeyF5) OnCommand(kCmdQuickSave);
  if (key == kKeyF9) OnCommand(kCmdQuickLoad);
  if (key == 'R') OnCommand(kCmdRollback);
  if (key == 'L') OnCommand(kCmdSwitchLanguage);
}

void EngineWindow::MoveHighlight(int step) {
  switch (engine.script.execState) {
    case ExecState::SaveLoadMenu:
      MoveSlotHighlight(engine, step);
      break;
    case ExecState::ChoiceWait:
    case ExecState::TitleWait:
      if (!engine.script.trapActive) MoveChoiceHighlight(engine, step);
      break;
    default:
      break;
  }
}

void EngineWindow::OnMouseWheel(int notches) {
  if (engine.windowState.destroyed || notches == 0) return;
  if (engine.backlog.open) {
    // Up past the oldest page goes back in the game itself.
    if (notches > 0 && engine.backlog.shown == 0) {
      CloseBacklog(engine);
      Rollback(engine);
      return;
    }
    ScrollBacklog(engine, -notches);
  } else if (notches > 0) {
    if (BacklogCanOpen(engine)) {
      OpenBacklog(engine);
    } else {
      Rollback(engine);
    }
  }
}

void EngineWindow::OnPadButton(PadButton button, bool down) {
  if (engine.windowState.destroyed) return;
  if (button == PadButton::kRB) {
    engine.windowState.padFastForward = down;
    return;
  }
  if (button == PadButton::kB) {
    if (down) {
      OnRButtonDown(0, 0);
    } else {
      OnRButtonUp(0, 0);
    }
    return;
  }
  if (!down) return;
  switch (button) {
    case PadButton::kA:
      OnLButtonUp(0, 0);
      break;
    case PadButton::kStart:
      engine.window.OpenMenuBar();
      break;
    case PadButton::kBack:
      if (engine.backlog.open) {
        CloseBacklog(engine);
      } else {
        OnCommand(kCmdBacklog);
      }
      break;
    case PadButton::kLB:
      OnCommand(kCmdRollback);
      break;
    case PadButton::kUp:
      OnKeyDown(kKeyUp);
      break;
    case PadButton::kDown:
      OnKeyDown(kKeyDown);
      break;
    case PadButton::kLeft:
      OnKeyDown(kKeyLeft);
      break;
    case PadButton::kRight:
      OnKeyDown(kKeyRight);
      break;
    default:
      break;  // X and Y are the player's to come
  }
}

void EngineWindow::OnCommand(int id) {
  if (engine.windowState.destroyed || !MenuHas(id)) return;
  // A command acts on the game, so the game comes back into view first.
  if (engine.backlog.open && id != kCmdFullScreen && id != kCmdVersion) CloseBacklog(engine);
  menu_.Run(id, *this);
}

void EngineWindow::ToggleFullScreen() {
  engine.ToggleFullScreen();
  // The player's choice, kept for the next run; not full screen that twd3.def asked for.
  if (constructed_) {
    engine.host.Settings().fullScreen = engine.windowState.fullScreen != 0;
    engine.host.SaveSettings();
  }
}

void EngineWindow::SkipToChoice() {
  engine.script.skipMode = true;
  if (engine.script.execState == ExecState::ClickWait ||
      engine.script.execState == ExecState::PageWait) {
    StopWaitCursor(engine);
  }
}

void EngineWindow::Restart() {
  engine.clock.KillTimer(Engine::kMainTimer);
  const bool textWait = engine.script.execState == ExecState::ClickWait ||
                        engine.script.execState == ExecState::PageWait;
  if (textWait) StopWaitCursor(engine);
  if (engine.Ask(Message("リセットしてもよいですか？"))) {
    engine.script.execState = ExecState::RestartPending;
  } else if (textWait) {
    ShowWaitCursor(engine, engine.script.execState == ExecState::ClickWait ? 0 : 1);
  }
  engine.clock.SetTimer(Engine::kMainTimer, 100);
}

}  // namespace twd3
