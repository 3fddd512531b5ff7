// DEFINE, the one-operation arithmetic commands, RND and DEBUG.
#include <string>

#include "app/engine_window.h"
#include "script/command_table.h"
#include "script/random.h"

namespace twd3 {
namespace {

using Operation = int32_t (*)(int32_t, int32_t);

// Appends a variable; false with the error reported when the name does not fit.
bool Define(EngineWindow& w, const std::string& name) {
  if (name.size() > Variables::kMaxNameBytes) {
    w.ScenarioError(Message("変数名が長すぎます"));
    return false;
  }
  // Both vectors grow together, so an index from Find is valid in each. The limit on the count and
  // the check for duplicates are left to the caller.
  w.variables.names.push_back(name);
  w.variables.values.push_back(0);
  return true;
}

// Reads the "$" token of the variable to change; -1 with the error reported when it is not one.
int TargetVariable(EngineWindow& w, std::string_view keyword, bool separators) {
  const std::string token = w.lexer.ReadToken();
  if (w.script.failed) return -1;
  std::string prefix = "命令" + std::string(keyword);
  if (token.empty() || token[0] != '$') {
    const char* what = separators || keyword == "RND" ? "の第一パラメータは変数にしてください"
                                                      : "のパラメータは変数にしてください";
    w.ScenarioError(Message(prefix + what));
    return -1;
  }
  if (separators) w.lexer.SkipParamSeparators();
  // The names are stored without the "$", so it is cut off for the lookup. An unknown name gives
  // -1 here too, after its error, which lets callers test the index alone.
  const int index = w.variables.Find(std::string_view(token).substr(1));
  if (index < 0) {
    w.ScenarioError(FormatMessage(prefix + ":定義されていない変数%sに代入しようとしました", token));
  }
  return index;
}

// Resolves the target first, then reads the operand, and stores only when both succeeded, so a
// failed read leaves the variable as it was. The old value is the left operand: SUB on a variable
// holding 5 with operand 3 stores 2.
Flow Arithmetic(EngineWindow& w, std::string_view keyword, Operation op) {
  const int index = TargetVariable(w, keyword, true);
  if (index < 0) return Flow::End;
  const int32_t n = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  w.variables.values[index] = op(w.variables.values[index], n);
  w.lexer.EndStatement();
  return Flow::Continue;
}

// Takes the variable as its only parameter, so no separators are skipped behind it. The sum wraps:
// INC at 2147483647 stores -2147483648.
Flow Step(EngineWindow& w, std::string_view keyword, int32_t by) {
  const int index = TargetVariable(w, keyword, false);
  if (index < 0) return Flow::End;
  w.variables.values[index] = WrapAdd(w.variables.values[index], by);
  w.lexer.EndStatement();
  return Flow::Continue;
}

}  // namespace

// Defines each name as soon as it has been read and checked, not the list as a whole. "$a,$b,$a"
// therefore leaves a and b defined when the third name is refused as a duplicate.
Flow CmdDefine(EngineWindow& w) {
  Lexer& lx = w.lexer;
  std::string token = lx.ReadToken();
  if (w.script.failed) return Flow::End;
  if (token.empty() || token[0] != '$') {
    w.ScenarioError(Message("命令DEFINE:変数名は必ず$で始めてください"));
    return Flow::End;
  }
  // Checked before the name is added, so the table holds at most kMaxCount entries; the loop below
  // repeats the check for each name after a comma.
  if (w.variables.Count() >= Variables::kMaxCount) {
    w.ScenarioError(Message("変数の数が多すぎます"));
    return Flow::End;
  }
  if (w.variables.Find(std::string_view(token).substr(1)) >= 0) {
    w.ScenarioError(FormatMessage("変数%sが二重宣言されました", token));
    return Flow::End;
  }
  if (!Define(w, token.substr(1))) return Flow::End;
  for (;;) {
    lx.SkipBlanks();
    // The list goes on only after a comma; whatever else follows is left for EndStatement.
    if (lx.Peek() != ',') break;
    lx.Advance();
    if (w.variables.Count() >= Variables::kMaxCount) {
      w.ScenarioError(Message("変数の数が多すぎます"));
      return Flow::End;
    }
    token = lx.ReadToken();
    if (w.script.failed) return Flow::End;
    if (token.empty() || token[0] != '$') {
      w.ScenarioError(Message("命令DEFINE:変数名は必ず$で始めてください"));
      return Flow::End;
    }
    if (w.variables.Find(std::string_view(token).substr(1)) >= 0) {
      w.ScenarioError(FormatMessage("変数$%sが二重宣言されました", token.substr(1)));
      return Flow::End;
    }
    if (!Define(w, token.substr(1))) return Flow::End;
  }
  lx.EndStatement();
  return Flow::Continue;
}

Flow CmdMov(EngineWindow& w) {
  // Ignores the old value, which makes assignment one more operation for Arithmetic.
  return Arithmetic(w, "MOV", [](int32_t, int32_t n) { return n; });
}
Flow CmdAdd(EngineWindow& w) {
  return Arithmetic(w, "ADD", WrapAdd);
}
Flow CmdSub(EngineWindow& w) {
  return Arithmetic(w, "SUB", WrapSub);
}
Flow CmdMul(EngineWindow& w) {
  return Arithmetic(w, "MUL", WrapMul);
}
Flow CmdDiv(EngineWindow& w) {
  // A zero divisor is no script error: the variable keeps its value and the scenario goes on. MOD
  // does the same.
  return Arithmetic(w, "DIV", SafeDiv);
}
Flow CmdMod(EngineWindow& w) {
  return Arithmetic(w, "MOD", SafeMod);
}
Flow CmdInc(EngineWindow& w) {
  return Step(w, "INC", 1);
}
Flow CmdDec(EngineWindow& w) {
  return Step(w, "DEC", -1);
}

Flow CmdRnd(EngineWindow& w) {
  const int index = TargetVariable(w, "RND", true);
  if (index < 0) return Flow::End;
  // Held in 64 bits because the size of the range may not fit in 32: 0 to 2147483647 has
  // 2147483648 values.
  int64_t lo = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  w.lexer.SkipParamSeparators();
  int64_t hi = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  // A reversed range (the empty one included) is taken the right way round.
  if (hi < lo) std::swap(lo, hi);
  const int64_t r = w.random.Next();
  // Both ends are included: with lo 1, hi 6 and r 20, 20 % 6 is 2, and adding lo gives 3. After
  // the swap the divisor is at least 1, so equal bounds give that one value.
  w.variables.values[index] = static_cast<int32_t>(r % (hi - lo + 1) + lo);
  w.lexer.EndStatement();
  return Flow::Continue;
}

Flow CmdDebug(EngineWindow& w) {
  std::string text;
  for (int i = 0; i < w.variables.Count(); ++i) {
    text += "$" + w.variables.names[i] + " = " + std::to_string(w.variables.values[i]) + "\n";
  }
  text += "Global Flag:\n";
  for (int i = 0; i < GlobalFlags::kCount; ++i) {
    // Only flags holding exactly 1 are listed, by index; any other value is passed over.
    if (w.globalFlags.flags[i] == 1) text += "[" + std::to_string(i) + "]\n";
  }
  w.ShowBox(text, "DEBUG WINDOW");
  w.lexer.EndStatement();
  return Flow::Continue;
}

}  // namespace twd3
