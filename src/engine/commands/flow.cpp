// Jumps, calls, flag tests, the end of the game and the waits.
#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/translation.h"
#include "engine/flags_file.h"
#include "engine/save_point.h"
#include "script/params.h"

namespace twd3 {
namespace {

constexpr size_t kMaxFieldBytes = 255;

// `labelPos`: where the label was written, which a missing label is reported at.
Flow Jump(Engine& e, const std::string& label, int32_t labelPos) {
  e.lexer.MarkAt(labelPos);
  if (e.lexer.FindLabel(label)) e.script.execState = ExecState::Ready;
  return Flow::kEnd;
}

// A wait ends the run whether or not its statement ended properly.
Flow EndWith(Engine& e, ExecState state) {
  e.script.execState = state;
  return EndOfCommand(e.lexer, Flow::kEnd);
}

bool ValidFlag(Engine& e, int32_t n) {
  if (n >= 0 && n < GlobalFlags::kCount) return true;
  e.ScenarioError(Message("グローバルフラグは０－９９です"));
  return false;
}

Flow FlagJump(Engine& e, int32_t wanted) {
  TWD3_READ(n, ReadNumberParam(e.lexer));
  const int32_t flagPos = e.lexer.MarkPos();
  TWD3_READ(label, ReadTokenParam(e.lexer));
  const int32_t labelPos = e.lexer.MarkPos();
  // A value the game refuses is said where it stands.
  e.lexer.MarkAt(flagPos);
  if (!ValidFlag(e, n)) return Flow::kEnd;
  if (e.globalFlags.flags[n] != wanted) return EndOfCommand(e.lexer);
  e.lexer.MarkAt(labelPos);
  if (!e.lexer.FindLabel(label)) return Flow::kEnd;
  TakeSavePoint(e);
  e.script.execState = ExecState::Ready;
  return Flow::kEnd;
}

// From a second on, a wait lets the player read what stands on the screen.
constexpr int32_t kReadingWaitTicks = 10;

Flow Delay(Engine& e, bool skippable) {
  TWD3_READ(ticks, ReadNumberParam(e.lexer));
  if (ticks >= kReadingWaitTicks) SendPendingText(e);
  // A count below 1 would never reach 0: it waits one tick.
  e.script.delayTicks = ticks < 1 ? 1 : ticks;
  e.script.delaySkippable = skippable;
  return EndWith(e, ExecState::DelayWait);
}

}  // namespace

Flow CmdGoto(Engine& e) {
  TWD3_READ(label, ReadTokenParam(e.lexer));
  return Jump(e, label, e.lexer.MarkPos());
}

Flow CmdGosub(Engine& e) {
  TWD3_READ(label, ReadTokenParam(e.lexer));
  const int32_t labelPos = e.lexer.MarkPos();
  if (EndOfCommand(e.lexer) == Flow::kEnd) return Flow::kEnd;
  ScriptState& s = e.script;
  if (s.gosubDepth >= ScriptState::kReturnStackSize - 1) {
    e.ScenarioError(Message("GOSUBのネストが深すぎます。"));
    return Flow::kEnd;
  }
  s.gosubStack[s.gosubDepth++] = s.readPos;
  return Jump(e, label, labelPos);
}

Flow CmdReturn(Engine& e) {
  ScriptState& s = e.script;
  if (s.gosubDepth <= 0) {
    e.ScenarioError(Message("RETURNがGOSUBよりも先に呼ばれました"));
    return Flow::kEnd;
  }
  s.readPos = s.gosubStack[--s.gosubDepth];
  s.execState = ExecState::Ready;
  return Flow::kEnd;
}

Flow CmdIf(Engine& e) {
  Lexer& lx = e.lexer;
  TWD3_READ(a, ReadNumberParam(lx));
  TWD3_READ(op, ReadTokenParam(lx));
  const int32_t opPos = lx.MarkPos();
  TWD3_READ(b, ReadNumberParam(lx));
  bool holds;
  if (op == "==") {
    holds = a == b;
  } else if (op == "!=") {
    holds = a != b;
  } else if (op == ">") {
    holds = a > b;
  } else if (op == "<") {
    holds = a < b;
  } else if (op == ">=") {
    holds = a >= b;
  } else if (op == "<=") {
    holds = a <= b;
  } else {
    lx.MarkAt(opPos);
    e.ScenarioError(Message("命令IF:演算子が間違っています。"));
    return Flow::kEnd;
  }
  TWD3_READ(then, ReadTokenParam(lx));
  if (then != "THEN") {
    e.ScenarioError(Message("命令IF:形式はIF 数値 比較演算子 数値 THEN ラベル名"));
    return Flow::kEnd;
  }
  TWD3_READ(label, ReadTokenParam(lx));
  if (holds) return Jump(e, label, lx.MarkPos());
  return EndOfCommand(lx);
}

Flow CmdEnd(Engine& e) {
  SendPendingText(e);
  e.script.execState = ExecState::RestartPending;
  return Flow::kEnd;
}

Flow CmdOn(Engine& e) {
  return FlagJump(e, 1);
}
Flow CmdOff(Engine& e) {
  return FlagJump(e, 0);
}

Flow CmdSet(Engine& e) {
  TWD3_READ(n, ReadNumberParam(e.lexer));
  if (!ValidFlag(e, n)) return Flow::kEnd;
  e.globalFlags.flags[n] = 1;
  WriteGlobalFlags(e);
  return EndOfCommand(e.lexer);
}

Flow CmdReset(Engine& e) {
  TWD3_READ(n, ReadNumberParam(e.lexer));
  if (n == -1) {
    e.globalFlags.flags.fill(0);
  } else {
    if (!ValidFlag(e, n)) return Flow::kEnd;
    e.globalFlags.flags[n] = 0;
  }
  WriteGlobalFlags(e);
  return EndOfCommand(e.lexer);
}

Flow CmdClick(Engine& e) {
  SendPendingText(e);
  return EndWith(e, ExecState::CommandClickWait);
}
Flow CmdWait(Engine& e) {
  return Delay(e, false);
}
Flow CmdDelay(Engine& e) {
  return Delay(e, true);
}

Flow CmdResetTimer(Engine& e) {
  e.script.timerBase = e.clock.NowMs();
  return EndOfCommand(e.lexer);
}

Flow CmdWaitTimer(Engine& e) {
  TWD3_READ(ms, ReadNumberParam(e.lexer));
  // A negative amount would wait for weeks; it means "no wait".
  e.script.timerWaitMs = ms < 0 ? 0 : static_cast<uint32_t>(ms);
  if (ms >= kReadingWaitTicks * 100) SendPendingText(e);
  return EndWith(e, ExecState::TimerWait);
}

Flow CmdTrap(Engine& e) {
  TWD3_READ(word, ReadTokenParam(e.lexer));
  if (word == "OFF") {
    e.script.trapActive = false;
  } else if (word == "VOID") {
    e.script.trapActive = true;
    e.script.trapLabel.clear();
  } else {
    if (word.size() > kMaxFieldBytes) word.resize(kMaxFieldBytes);
    e.script.trapLabel = word;
    e.script.trapLabelPos = e.lexer.MarkPos();
    e.script.trapActive = true;
  }
  return EndOfCommand(e.lexer);
}

Flow CmdCaption(Engine& e) {
  TWD3_READ(caption, ReadWrittenStringParam(e.lexer));
  if (caption.size() > kMaxFieldBytes) caption.resize(kMaxFieldBytes);
  // The window shows the translation; the game records its own caption.
  std::string shown = ShownString(e, e.lexer.MarkPos(), caption);
  if (shown.size() > kMaxFieldBytes) shown.resize(kMaxFieldBytes);
  e.SetCaption(shown);
  if (EndOfCommand(e.lexer) == Flow::kEnd) return Flow::kEnd;
  e.config.windowCaption = caption;
  e.script.execState = ExecState::Ready;
  return Flow::kEnd;
}

Flow CmdQuit(Engine& e) {
  SendPendingText(e);
  e.windowState.quitRequested = 1;
  e.window.PostClose();
  return Flow::kEnd;
}

}  // namespace twd3
