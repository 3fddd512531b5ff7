#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "script/flow.h"
#include "script/lexical_rules.h"
#include "script/route_coverage.h"
#include "script/scenario_buffer.h"
#include "script/variables.h"

namespace twd3 {

// What a script error says on standard error beside its message box.
struct ErrorDetail {
  // UTF-8; replaces the box's text on standard error when the box names the wrong cause.
  std::string stderrMessage;
  // UTF-8 notes after the error, the first one at `notePos` (a buffer position) when it is set.
  std::vector<std::string> notes;
  int32_t notePos = -1;
  // The caller has written standard error's lines itself.
  bool reported = false;
  // The statement's own lines ended before a parameter: the error is said at its keyword.
  bool missingParameter = false;
};

// Where script errors go. Only the first error of a run is shown; the engine stops after it.
class ScriptErrorSink {
 public:
  // `failed` is the sink's own flag, true once it has taken an error: read in place rather than
  // through a virtual call, since the readers ask after every parameter.
  explicit ScriptErrorSink(const bool& failed) : failed_(failed) {}
  virtual ~ScriptErrorSink() = default;
  // `message` is Shift_JIS.
  virtual void ScenarioError(const std::string& message) = 0;
  virtual void ScenarioError(const std::string& message, const ErrorDetail&) {
    ScenarioError(message);
  }
  // An error has been reported: nothing more of the scenario runs.
  bool Failed() const { return failed_; }

 private:
  const bool& failed_;
};

// The readers that commands pull their parameters with, straight from the scenario at readPos.
class Lexer {
 public:
  static constexpr size_t kMaxToken = LexicalRules::kMaxToken;

  Lexer(const ScenarioBuffer& buffer, int32_t& readPos, const Variables& variables,
        ScriptErrorSink& errors)
      : buffer_(buffer), pos_(readPos), variables_(variables), errors_(errors) {}

  uint8_t Peek() const { return buffer_.At(pos_); }
  uint8_t PeekAt(int offset) const { return buffer_.At(static_cast<int64_t>(pos_) + offset); }
  // The byte under readPos as the author wrote it, where the scenario kept its case.
  uint8_t PeekWritten() const { return buffer_.WrittenAt(pos_); }
  uint8_t PeekWrittenAt(int offset) const {
    return buffer_.WrittenAt(static_cast<int64_t>(pos_) + offset);
  }
  // Steps over the current byte unless it is the end of the scenario.
  void Advance() {
    if (Peek() != 0) ++pos_;
  }
  int32_t Pos() const { return pos_; }
  void SetPos(int32_t pos) { pos_ = pos; }
  // Where the item being read began: what an error is reported at.
  void Mark() { mark_ = pos_; }
  void MarkAt(int32_t pos) { mark_ = pos; }
  int32_t MarkPos() const { return mark_; }
  // The keyword of the statement whose parameters are read now; -1 outside a statement.
  void BeginStatement(int32_t keywordPos) {
    statement_ = keywordPos;
    ranOn_ = -1;
  }

  void SkipBlanks() { pos_ = Scan(pos_, LexicalRules::IsBlank); }
  void SkipWhite() { pos_ = Scan(pos_, LexicalRules::IsWhite); }
  std::string ReadToken();
  // The same token as a view into the scenario, valid while the scenario stays loaded. Found in
  // place and inline: the interpreter reads one for every keyword and variable.
  [[gnu::always_inline]] std::string_view ReadTokenView() {
    SkipWhite();
    Mark();
    const int32_t start = pos_;
    const auto inToken = [](uint8_t b) { return !LexicalRules::IsSeparator(b); };
    pos_ = Scan(start, inToken, kMaxToken);
    const size_t length = static_cast<size_t>(pos_ - start);
    if (length == kMaxToken && !LexicalRules::IsSeparator(Peek())) {
      ReportError("トークンが長すぎます");
    }
    if (pos_ == start) return {};
    return std::string_view(reinterpret_cast<const char*>(buffer_.bytes.data()) + start,
                            static_cast<size_t>(pos_ - start));
  }
  // The word that starts at readPos, up to a separator, without moving; at most one byte longer
  // than a token may be.
  std::string_view WordAhead() const {
    const auto inToken = [](uint8_t b) { return !LexicalRules::IsSeparator(b); };
    const int32_t end = Scan(pos_, inToken, kMaxToken + 1);
    if (end <= pos_) return {};
    return std::string_view(reinterpret_cast<const char*>(buffer_.bytes.data()) + pos_,
                            static_cast<size_t>(end - pos_));
  }
  std::string ReadString();
  // ReadString's string in the case the author wrote it, where the scenario kept its case: a
  // text to be shown, not a name to be matched.
  std::string ReadWrittenString();
  int32_t ReadNumber();
  void SkipParamSeparators();
  // Moves readPos after the label line; false (readPos -1) with the error reported otherwise.
  bool FindLabel(std::string_view label);

  void Error(const std::string& message) { errors_.ScenarioError(message); }
  void Error(const std::string& message, const ErrorDetail& detail) {
    errors_.ScenarioError(message, detail);
  }
  bool Failed() const { return errors_.Failed(); }

  // Set while a route's coverage is recorded: every label a jump reaches.
  RouteCoverage* coverage = nullptr;

 private:
  // Commands end their statement only through EndOfCommand (script/params.h), which decides
  // whether the run goes on.
  friend Flow EndOfCommand(Lexer& lx, Flow afterEnd);
  // False when the statement did not end properly (the error has been reported). Inline, as
  // every statement ends here.
  bool EndStatement() {
    SkipBlanks();
    Mark();
    const uint8_t b = Peek();
    if (b != '\n' && b != ':') {
      ReportError("命令のパラメータが不正です");
      return false;
    }
    ++pos_;
    if (Peek() == 0) {
      ReportError("不正なＥＯＦです");
      return false;
    }
    return true;
  }
  // A reader found nothing it can read: said at the statement when its lines had ended before.
  void ParameterError(const std::string& message);
  // A fixed UTF-8 message, out of line so that the readers' own paths build no string.
  [[gnu::cold, gnu::noinline]] void ReportError(std::string_view utf8);
  // The first position from `from` whose byte `keep` refuses, at most `limit` bytes on (the end
  // of the scenario reads as NUL, which no caller keeps). Scanned in locals: stepping readPos a
  // byte at a time makes the compiler load the buffer again for every byte.
  template <typename Keep>
  int32_t Scan(int32_t from, Keep keep, size_t limit = std::numeric_limits<int32_t>::max()) const {
    const size_t size = buffer_.bytes.size();
    const size_t start = static_cast<size_t>(from);
    if (from < 0 || start >= size) return from;
    const uint8_t* const bytes = buffer_.bytes.data();
    const size_t end = start + std::min(size - start, limit);
    size_t p = start;
    while (p < end && keep(bytes[p])) ++p;
    return static_cast<int32_t>(p);
  }

  const ScenarioBuffer& buffer_;
  int32_t& pos_;
  const Variables& variables_;
  ScriptErrorSink& errors_;
  int32_t mark_ = -1;
  int32_t statement_ = -1;
  // The line end the last separators crossed without a comma before it, or -1.
  int32_t ranOn_ = -1;
};

// Builds the label index of a freshly loaded buffer.
LabelIndex BuildLabelIndex(const std::vector<uint8_t>& bytes);

// "%s" in a UTF-8 message template replaced by Shift_JIS bytes; the result is Shift_JIS.
std::string FormatMessage(std::string_view utf8Template, std::string_view sjisArg);
// A UTF-8 message as Shift_JIS.
std::string Message(std::string_view utf8);

}  // namespace twd3
