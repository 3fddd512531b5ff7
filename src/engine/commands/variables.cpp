// DEFINE, the one-operation arithmetic commands, RND and DEBUG.
#include <optional>
#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "script/params.h"
#include "script/random.h"

namespace twd3 {
namespace {

using Operation = int32_t (*)(int32_t, int32_t);

// Appends a variable; false with the error reported when the name does not fit.
bool Define(Engine& e, const std::string& name) {
  if (name.size() > Variables::kMaxNameBytes) {
    e.ScenarioError(Message("変数名が長すぎます"));
    return false;
  }
  e.variables.names.push_back(name);
  e.variables.values.push_back(0);
  return true;
}

// The errors of TargetVariable, out of its way.
[[gnu::cold, gnu::noinline]] void NotAVariable(Engine& e, std::string_view keyword,
                                               bool separators) {
  const char* what = separators || keyword == "RND" ? "の第一パラメータは変数にしてください"
                                                    : "のパラメータは変数にしてください";
  e.ScenarioError(Message("命令" + std::string(keyword) + what));
}
[[gnu::cold, gnu::noinline]] void UndefinedTarget(Engine& e, std::string_view keyword,
                                                  std::string_view token) {
  e.ScenarioError(FormatMessage(
      "命令" + std::string(keyword) + ":定義されていない変数%sに代入しようとしました", token));
}

// Reads the "$" token of the variable to change: its index, or -1 with the error reported when
// it is not one. A plain index, not an optional: the web build returns that in a register.
int TargetVariable(Engine& e, std::string_view keyword, bool separators) {
  const std::optional<std::string_view> token = ReadTokenViewParam(e.lexer);
  if (!token) return -1;
  if (token->empty() || (*token)[0] != '$') {
    NotAVariable(e, keyword, separators);
    return -1;
  }
  if (separators) e.lexer.SkipParamSeparators();
  const int index = e.variables.Find(token->substr(1));
  if (index < 0) UndefinedTarget(e, keyword, *token);
  return index;
}

Flow Arithmetic(Engine& e, std::string_view keyword, Operation op) {
  const int index = TargetVariable(e, keyword, true);
  if (index < 0) return Flow::kEnd;
  TWD3_READ(n, ReadNumberParam(e.lexer));
  e.variables.values[index] = op(e.variables.values[index], n);
  return EndOfCommand(e.lexer);
}

Flow Step(Engine& e, std::string_view keyword, int32_t by) {
  const int index = TargetVariable(e, keyword, false);
  if (index < 0) return Flow::kEnd;
  e.variables.values[index] = WrapAdd(e.variables.values[index], by);
  return EndOfCommand(e.lexer);
}

}  // namespace

Flow CmdDefine(Engine& e) {
  Lexer& lx = e.lexer;
  TWD3_READ(token, ReadTokenParam(lx));
  if (token.empty() || token[0] != '$') {
    e.ScenarioError(Message("命令DEFINE:変数名は必ず$で始めてください"));
    return Flow::kEnd;
  }
  if (e.variables.Count() >= Variables::kMaxCount) {
    e.ScenarioError(Message("変数の数が多すぎます"));
    return Flow::kEnd;
  }
  if (e.variables.Find(std::string_view(token).substr(1)) >= 0) {
    e.ScenarioError(FormatMessage("変数%sが二重宣言されました", token));
    return Flow::kEnd;
  }
  if (!Define(e, token.substr(1))) return Flow::kEnd;
  for (;;) {
    lx.SkipBlanks();
    if (lx.Peek() != ',') break;
    lx.Advance();
    if (e.variables.Count() >= Variables::kMaxCount) {
      e.ScenarioError(Message("変数の数が多すぎます"));
      return Flow::kEnd;
    }
    TWD3_READ(next, ReadTokenParam(lx));
    if (next.empty() || next[0] != '$') {
      e.ScenarioError(Message("命令DEFINE:変数名は必ず$で始めてください"));
      return Flow::kEnd;
    }
    if (e.variables.Find(std::string_view(next).substr(1)) >= 0) {
      e.ScenarioError(FormatMessage("変数$%sが二重宣言されました", next.substr(1)));
      return Flow::kEnd;
    }
    if (!Define(e, next.substr(1))) return Flow::kEnd;
  }
  return EndOfCommand(lx);
}

Flow CmdMov(Engine& e) {
  return Arithmetic(e, "MOV", [](int32_t, int32_t n) { return n; });
}
Flow CmdAdd(Engine& e) {
  return Arithmetic(e, "ADD", WrapAdd);
}
Flow CmdSub(Engine& e) {
  return Arithmetic(e, "SUB", WrapSub);
}
Flow CmdMul(Engine& e) {
  return Arithmetic(e, "MUL", WrapMul);
}
Flow CmdDiv(Engine& e) {
  return Arithmetic(e, "DIV", SafeDiv);
}
Flow CmdMod(Engine& e) {
  return Arithmetic(e, "MOD", SafeMod);
}
Flow CmdInc(Engine& e) {
  return Step(e, "INC", 1);
}
Flow CmdDec(Engine& e) {
  return Step(e, "DEC", -1);
}

Flow CmdRnd(Engine& e) {
  const int index = TargetVariable(e, "RND", true);
  if (index < 0) return Flow::kEnd;
  TWD3_READ(range, ReadNumbers<2>(e.lexer));
  int64_t lo = range[0];
  int64_t hi = range[1];
  // A reversed range (the empty one included) is taken the right way round.
  if (hi < lo) std::swap(lo, hi);
  const int64_t r = e.random.Next();
  e.variables.values[index] = static_cast<int32_t>(r % (hi - lo + 1) + lo);
  return EndOfCommand(e.lexer);
}

Flow CmdDebug(Engine& e) {
  std::string text;
  for (int i = 0; i < e.variables.Count(); ++i) {
    text += "$" + e.variables.names[i] + " = " + std::to_string(e.variables.values[i]) + "\n";
  }
  text += "Global Flag:\n";
  for (int i = 0; i < GlobalFlags::kCount; ++i) {
    if (e.globalFlags.flags[i] == 1) text += "[" + std::to_string(i) + "]\n";
  }
  e.ShowBox(text, "DEBUG WINDOW");
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
