#include "script/interpreter.h"

#include "app/engine_window.h"
#include "script/command_table.h"
#include "text/markup.h"
#include "text/message_page.h"

namespace twd3 {
namespace {

// Steps to the next LF (not over it); false at the end of the scenario.
bool SkipToLineEnd(Lexer& lx) {
  while (lx.Peek() != '\n') {
    if (lx.Peek() == 0) return false;
    lx.Advance();
  }
  return true;
}

}  // namespace

void RunScript(EngineWindow& w) {
  if (w.script.failed || w.Destroyed()) return;
  w.script.inputReady = false;
  w.script.execState = ExecState::Running;
  Lexer& lx = w.lexer;
  for (;;) {
    const uint8_t b = lx.Peek();
    if (b == 0) {
      w.ScenarioError(Message("不正なＥＯＦです"));
      return;
    }
    if (b == '\n') {
      // A line end no statement consumed leaves an empty row.
      if (!NewRow(w)) return;
      lx.Advance();
    } else if (b == ' ' || b == '\t') {
      lx.Advance();
    } else if (b == '*') {
      if (SkipToLineEnd(lx)) lx.Advance();
    } else if (b == ';') {
      if (!SkipToLineEnd(lx)) {
        w.ScenarioError(Message("不正なＥＯＦです"));
        return;
      }
      lx.Advance();
    } else if (b >= 'A' && b <= 'Z') {
      std::string keyword = lx.ReadToken();
      if (w.script.failed) return;
      CommandHandler handler = FindCommand(keyword);
      if (!handler) {
        w.ScenarioError(FormatMessage("定義されていない命令：%sが使われました", keyword));
        return;
      }
      Flow flow = handler(w);
      if (w.script.failed) {
        w.script.execState = ExecState::Running;
        return;
      }
      if (flow == Flow::End) return;
    } else {
      if (RunText(w) == Flow::End) return;
    }
    if (w.script.failed) return;
  }
}

}  // namespace twd3
