#include "engine/player_actions.h"

#include <string>

#include "engine/engine.h"
#include "engine/slots.h"
#include "engine/wait_cursor.h"

namespace twd3 {
namespace {

// Where the game may be put back to another point: where the load menu opens, and the other
// waits of a game in play. A trap or a menu owns its moment.
bool CanRestore(const Engine& e) {
  if (e.Destroyed() || e.Failed() || e.script.trapActive || e.backlog.open) return false;
  switch (e.script.execState) {
    case ExecState::Ready:
    case ExecState::ClickWait:
    case ExecState::PageWait:
    case ExecState::ChoiceWait:
    case ExecState::TitleWait:
    case ExecState::CommandClickWait:
    case ExecState::DelayWait:
    case ExecState::TimerWait:
      return true;
    default:
      return false;
  }
}

// What the wait on the screen holds goes before the restored game replaces it.
void LeaveWait(Engine& e) {
  if (e.script.execState == ExecState::ClickWait || e.script.execState == ExecState::PageWait) {
    StopWaitCursor(e);
  }
  e.script.skipMode = false;
  e.choices.hoverIndex = -1;
}

}  // namespace

void QuickSave(Engine& e) {
  if (e.Destroyed() || e.Failed()) return;
  if (e.save.saveRecord.empty()) {
    e.window.Notice("セーブできる場面がまだありません");
    return;
  }
  if (WriteSlotFile(e, kQuickSlotFile)) e.window.Notice("クイックセーブしました");
}

void QuickLoad(Engine& e) {
  if (!CanRestore(e)) return;
  if (!e.folder.Readable(kQuickSlotFile)) {
    e.window.Notice("クイックセーブがありません");
    return;
  }
  const ExecState before = e.script.execState;
  const bool textWait = before == ExecState::ClickWait || before == ExecState::PageWait;
  LeaveWait(e);
  if (LoadSlotFile(e, kQuickSlotFile) != LoadOutcome::kLoaded && textWait) {
    // The game goes on where it was.
    ShowWaitCursor(e, before == ExecState::ClickWait ? 0 : 1);
  }
}

bool Rollback(Engine& e) {
  if (!CanRestore(e)) return false;
  SaveState& s = e.save;
  // The newest stop is the page on the screen; the one before it is where rollback goes.
  if (s.history.size() < 2) {
    e.window.Notice("これより前には戻れません");
    return false;
  }
  const ExecState before = e.script.execState;
  LeaveWait(e);
  if (!RestoreRecord(e, s.history[s.history.size() - 2])) {
    if (before == ExecState::ClickWait || before == ExecState::PageWait) {
      ShowWaitCursor(e, before == ExecState::ClickWait ? 0 : 1);
    }
    return false;
  }
  s.history.pop_back();
  // Saving now saves the point the player came back to; the resumed game's first save point
  // is this same stop.
  s.saveRecord = s.history.back();
  s.waitPassed = false;
  return true;
}

bool ShowPageAgain(Engine& e) {
  if (!CanRestore(e) || e.save.saveRecord.empty()) return false;
  const ExecState before = e.script.execState;
  LeaveWait(e);
  // The page is read again, so what the backlog kept of it goes with it.
  BacklogPage page = std::move(e.backlog.current);
  e.backlog.current = BacklogPage{};
  if (!RestoreRecord(e, e.save.saveRecord, true)) {
    e.backlog.current = std::move(page);
    if (before == ExecState::ClickWait || before == ExecState::PageWait) {
      ShowWaitCursor(e, before == ExecState::ClickWait ? 0 : 1);
    }
    return false;
  }
  // The same stop: its save point, taken again, stays the newest of rollback's.
  e.save.waitPassed = false;
  return true;
}

}  // namespace twd3
