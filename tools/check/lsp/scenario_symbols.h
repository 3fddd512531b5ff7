#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/scenario_buffer.h"

namespace twd3 {

// A place in a file as editors give it: 0-based line and character. The buffer holds Shift_JIS,
// whose every character lies in Unicode's basic plane, so a character is one UTF-16 unit.
struct TextPosition {
  int32_t line = 0;
  int32_t character = 0;
};

struct TextSpan {
  int32_t file = -1;  // index into the buffer's source files
  TextPosition start;
  TextPosition end;
};

// The buffer position of `at` in file `file`; nothing outside the file's text. A character past
// a line's end stands at the line's end.
std::optional<int64_t> BufferPos(const ScenarioBuffer& buffer, int32_t file, TextPosition at);
// The span of buffer positions [from, to) (on one line).
std::optional<TextSpan> SpanOf(const ScenarioBuffer& buffer, int64_t from, int64_t to);

// The token around `pos` (or ending at it): a label with its "*", a variable with its "$", a
// keyword, a word; [start, end).
struct Word {
  int64_t start = 0;
  int64_t end = 0;
};
Word WordAt(const ScenarioBuffer& buffer, int64_t pos);
std::string_view WordText(const ScenarioBuffer& buffer, Word word);

// Where `pos` stands in its line: inside a string's quotes, or where a keyword goes (the first
// word of a command line or after a ":").
bool InString(const ScenarioBuffer& buffer, int64_t pos);
bool AtStatementStart(const ScenarioBuffer& buffer, int64_t wordStart);

// The label tokens naming `name` (without "*", case-folded): the "*" of each, definitions
// (label lines) first when asked for, then the jumps' operands, in scenario order.
std::vector<Word> LabelTokens(const ScenarioBuffer& buffer, std::string_view name,
                              bool definitions);
// The names (without "$") of the variables the command lines write, sorted, each once.
std::vector<std::string> VariableNames(const ScenarioBuffer& buffer);

}  // namespace twd3
