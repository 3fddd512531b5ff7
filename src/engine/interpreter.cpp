#include "engine/interpreter.h"

#include <optional>
#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/message_page.h"
#include "engine/text_loop.h"
#include "engine/warp.h"
#include "script/params.h"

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

void RunStatements(Engine& e) {
  e.script.inputReady = false;
  e.script.execState = ExecState::Running;
  Lexer& lx = e.lexer;
  for (;;) {
    const uint8_t b = lx.Peek();
    lx.Mark();
    if (b == 0) {
      e.ScenarioError(Message("不正なＥＯＦです"));
      return;
    }
    if (b == '\n') {
      // A line end no statement consumed leaves an empty row.
      NoteTextLineEnd(e);
      if (!NewRow(e)) return;
      lx.Advance();
    } else if (b == ' ' || b == '\t') {
      lx.Advance();
    } else if (b == '*') {
      if (lx.coverage) ++lx.coverage->labelsReached[lx.Pos()];
      if (SkipToLineEnd(lx)) lx.Advance();
    } else if (b == ';') {
      if (!SkipToLineEnd(lx)) {
        e.ScenarioError(Message("不正なＥＯＦです"));
        return;
      }
      lx.Advance();
    } else if (b >= 'A' && b <= 'Z') {
      const int32_t keywordPos = lx.Pos();
      // Looked up once for both questions, so the lookup stays inline in this loop.
      const CommandHandler handler = FindCommand(lx.WordAhead());
      // Latin text: a line may begin with a letter, and is text unless its first word is a keyword.
      if (!handler && e.LatinText()) {
        if (RunText(e) == Flow::kEnd) return;
        if (e.Failed()) return;
        continue;
      }
      const std::optional<std::string_view> keyword = ReadTokenViewParam(lx);
      if (!keyword) return;
      lx.BeginStatement(keywordPos);
      if (!handler) {
        ErrorDetail detail;
        const std::string nearest = NearestWord(*keyword, kCommandKeywords);
        if (!nearest.empty()) detail.notes.push_back("did you mean '" + nearest + "'?");
        e.ScenarioError(FormatMessage("定義されていない命令：%sが使われました", *keyword), detail);
        return;
      }
      Flow flow = handler(e);
      lx.BeginStatement(-1);
      if (e.Failed()) {
        e.script.execState = ExecState::Running;
        return;
      }
      if (flow == Flow::kEnd) return;
    } else {
      if (RunText(e) == Flow::kEnd) return;
    }
    if (e.Failed()) return;
  }
}

}  // namespace

void RunScript(Engine& e) {
  if (e.Failed() || e.Destroyed()) return;
  RunStatements(e);
  FinishWarp(e);
}

}  // namespace twd3
