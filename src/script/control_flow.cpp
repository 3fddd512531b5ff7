// Jumps, calls, flag tests, the end of the game and the waits.
#include "app/engine_window.h"
#include "save/global_flags_file.h"
#include "save/save_point.h"
#include "script/command_table.h"

namespace twd3 {
namespace {

constexpr size_t kMaxFieldBytes = 255;

Flow Jump(EngineWindow& w, const std::string& label) {
  if (w.lexer.FindLabel(label)) w.script.execState = ExecState::Ready;
  return Flow::End;
}

Flow EndWith(EngineWindow& w, ExecState state) {
  w.script.execState = state;
  w.lexer.EndStatement();
  return Flow::End;
}

bool ValidFlag(EngineWindow& w, int32_t n) {
  if (n >= 0 && n < GlobalFlags::kCount) return true;
  w.ScenarioError(Message("グローバルフラグは０－９９です"));
  return false;
}

Flow FlagJump(EngineWindow& w, int32_t wanted) {
  const int32_t n = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  const std::string label = w.lexer.ReadToken();
  if (w.script.failed || !ValidFlag(w, n)) return Flow::End;
  if (w.globalFlags.flags[n] != wanted) {
    w.lexer.EndStatement();
    return Flow::Continue;
  }
  if (!w.lexer.FindLabel(label)) return Flow::End;
  TakeSavePoint(w);
  w.script.execState = ExecState::Ready;
  return Flow::End;
}

Flow Delay(EngineWindow& w, bool skippable) {
  const int32_t ticks = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  // A count below 1 would never reach 0: it waits one tick.
  w.script.delayTicks = ticks < 1 ? 1 : ticks;
  w.script.delaySkippable = skippable;
  return EndWith(w, ExecState::DelayWait);
}

}  // namespace

Flow CmdGoto(EngineWindow& w) {
  const std::string label = w.lexer.ReadToken();
  if (w.script.failed) return Flow::End;
  return Jump(w, label);
}

Flow CmdGosub(EngineWindow& w) {
  const std::string label = w.lexer.ReadToken();
  if (w.script.failed || !w.lexer.EndStatement()) return Flow::End;
  ScriptState& s = w.script;
  if (s.gosubDepth >= ScriptState::kReturnStackSize - 1) {
    w.ScenarioError(Message("GOSUBのネストが深すぎます。"));
    return Flow::End;
  }
  s.gosubStack[s.gosubDepth++] = s.readPos;
  return Jump(w, label);
}

Flow CmdReturn(EngineWindow& w) {
  ScriptState& s = w.script;
  if (s.gosubDepth <= 0) {
    w.ScenarioError(Message("RETURNがGOSUBよりも先に呼ばれました"));
    return Flow::End;
  }
  s.readPos = s.gosubStack[--s.gosubDepth];
  s.execState = ExecState::Ready;
  return Flow::End;
}

Flow CmdIf(EngineWindow& w) {
  Lexer& lx = w.lexer;
  const int32_t a = lx.ReadNumber();
  if (w.script.failed) return Flow::End;
  const std::string op = lx.ReadToken();
  if (w.script.failed) return Flow::End;
  const int32_t b = lx.ReadNumber();
  if (w.script.failed) return Flow::End;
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
    w.ScenarioError(Message("命令IF:演算子が間違っています。"));
    return Flow::End;
  }
  if (lx.ReadToken() != "THEN") {
    if (!w.script.failed) {
      w.ScenarioError(Message("命令IF:形式はIF 数値 比較演算子 数値 THEN ラベル名"));
    }
    return Flow::End;
  }
  const std::string label = lx.ReadToken();
  if (w.script.failed) return Flow::End;
  if (holds) return Jump(w, label);
  lx.EndStatement();
  return Flow::Continue;
}

Flow CmdEnd(EngineWindow& w) {
  w.script.execState = ExecState::RestartPending;
  return Flow::End;
}

Flow CmdOn(EngineWindow& w) {
  return FlagJump(w, 1);
}
Flow CmdOff(EngineWindow& w) {
  return FlagJump(w, 0);
}

Flow CmdSet(EngineWindow& w) {
  const int32_t n = w.lexer.ReadNumber();
  if (w.script.failed || !ValidFlag(w, n)) return Flow::End;
  w.globalFlags.flags[n] = 1;
  WriteGlobalFlags(w);
  w.lexer.EndStatement();
  return Flow::Continue;
}

Flow CmdReset(EngineWindow& w) {
  const int32_t n = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  if (n == -1) {
    w.globalFlags.flags.fill(0);
  } else {
    if (!ValidFlag(w, n)) return Flow::End;
    w.globalFlags.flags[n] = 0;
  }
  WriteGlobalFlags(w);
  w.lexer.EndStatement();
  return Flow::Continue;
}

Flow CmdClick(EngineWindow& w) {
  return EndWith(w, ExecState::CommandClickWait);
}
Flow CmdWait(EngineWindow& w) {
  return Delay(w, false);
}
Flow CmdDelay(EngineWindow& w) {
  return Delay(w, true);
}

Flow CmdResetTimer(EngineWindow& w) {
  w.script.timerBase = w.host.NowMs();
  w.lexer.EndStatement();
  return Flow::Continue;
}

Flow CmdWaitTimer(EngineWindow& w) {
  const int32_t ms = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  // A negative amount would wait for weeks; it means "no wait".
  w.script.timerWaitMs = ms < 0 ? 0 : static_cast<uint32_t>(ms);
  return EndWith(w, ExecState::TimerWait);
}

Flow CmdTrap(EngineWindow& w) {
  std::string word = w.lexer.ReadToken();
  if (w.script.failed) return Flow::End;
  if (word == "OFF") {
    w.script.trapActive = false;
  } else if (word == "VOID") {
    w.script.trapActive = true;
    w.script.trapLabel.clear();
  } else {
    if (word.size() > kMaxFieldBytes) word.resize(kMaxFieldBytes);
    w.script.trapLabel = word;
    w.script.trapActive = true;
  }
  w.lexer.EndStatement();
  return Flow::Continue;
}

Flow CmdCaption(EngineWindow& w) {
  std::string caption = w.lexer.ReadString();
  if (w.script.failed) return Flow::End;
  if (caption.size() > kMaxFieldBytes) caption.resize(kMaxFieldBytes);
  w.SetCaption(caption);
  if (!w.lexer.EndStatement()) return Flow::End;
  w.config.windowCaption = caption;
  w.script.execState = ExecState::Ready;
  return Flow::End;
}

Flow CmdQuit(EngineWindow& w) {
  w.windowState.quitRequested = 1;
  w.host.PostClose();
  return Flow::End;
}

}  // namespace twd3
