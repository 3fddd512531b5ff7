#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/rules.h"
#include "check/scanner.h"
#include "engine/command_syntax.h"
#include "script/diagnostic.h"

namespace twd3 {

// One parameter as a statement wrote it.
struct ReadParam {
  const Param* param = nullptr;
  // A word, a string's text, a variable's name without "$".
  std::string text;
  // Where it begins: the opening quote of a string, the "$" of a variable.
  int64_t pos = 0;
  // A number written as digits.
  std::optional<int64_t> value;
  // A number written as $NAME.
  bool variable = false;
};

// A finding about a statement, at a position of the scenario.
struct StatementIssue {
  const Rule* rule = &RuleNamed("bad-parameter");  // and so its severity
  int64_t pos = 0;
  std::string message;
};

struct StatementRead {
  // The form the statement was read as; with `stopped`, the one read furthest.
  const Form* form = nullptr;
  std::vector<ReadParam> params;
  std::vector<StatementIssue> issues;
  // An error ended the reading: the line is passed from `end` on, as the game would stop here.
  bool stopped = false;
  // Where the scenario goes on: after the statement's end (a kLeavesLine statement: at its line
  // end), or where the reading stopped.
  int64_t end = 0;
};

// Reads the parameters of one statement through its command's declared forms, as the game's
// handlers read them, from `after` (just past the keyword at `keywordPos`).
StatementRead ReadStatement(const Scanner& scenario, const CommandSyntax& syntax,
                            int64_t keywordPos, int64_t after);

// What a string parameter names, as authors call it: "picture", "sound"; empty for no file.
std::string FileNoun(FileKind kind);

}  // namespace twd3
