#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "script/flow.h"
#include "script/lexer.h"

namespace twd3 {

// The readers a command takes its parameters with. Each gives nothing once the scenario has
// failed (the error is reported by then), so that a command cannot go on with a value read past
// an error:
//
//   TWD3_READ(label, ReadTokenParam(e.lexer));
//   TWD3_READ(xy, ReadNumbers<2>(e.lexer));
//
// declares `label` (and `xy`) or ends the command with Flow::kEnd. Any reader giving an optional
// that is empty after a reported error fits, a command's own included.
#define TWD3_READ(name, reader)                \
  auto name##_read = (reader);                 \
  if (!name##_read) return ::twd3::Flow::kEnd; \
  auto& name = *name##_read

[[nodiscard]] inline std::optional<int32_t> ReadNumberParam(Lexer& lx) {
  const int32_t value = lx.ReadNumber();
  if (lx.Failed()) return std::nullopt;
  return value;
}

[[nodiscard]] inline std::optional<std::string> ReadTokenParam(Lexer& lx) {
  std::string token = lx.ReadToken();
  if (lx.Failed()) return std::nullopt;
  return token;
}

// Always inline, as the view it gives back would otherwise travel through memory: the interpreter
// reads one for every keyword.
[[nodiscard, gnu::always_inline]] inline std::optional<std::string_view> ReadTokenViewParam(
    Lexer& lx) {
  const std::string_view token = lx.ReadTokenView();
  if (lx.Failed()) return std::nullopt;
  return token;
}

[[nodiscard]] inline std::optional<std::string> ReadStringParam(Lexer& lx) {
  std::string text = lx.ReadString();
  if (lx.Failed()) return std::nullopt;
  return text;
}

// A string to be shown (a caption, WRITE's glyph), in the case the author wrote it where the
// scenario kept its case.
[[nodiscard]] inline std::optional<std::string> ReadWrittenStringParam(Lexer& lx) {
  std::string text = lx.ReadWrittenString();
  if (lx.Failed()) return std::nullopt;
  return text;
}

// N numbers, consecutive parameters separated as the readers separate them; where each stands in
// `at` when given, for an error about its value.
template <size_t N>
[[nodiscard]] std::optional<std::array<int32_t, N>> ReadNumbers(
    Lexer& lx, std::array<int32_t, N>* at = nullptr) {
  std::array<int32_t, N> numbers{};
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) lx.SkipParamSeparators();
    const std::optional<int32_t> number = ReadNumberParam(lx);
    if (!number) return std::nullopt;
    numbers[i] = *number;
    if (at) (*at)[i] = lx.MarkPos();
  }
  return numbers;
}

// Closes the statement, the only way a command can: the run goes on unless the statement did not
// end properly (the error has been reported then). A command that waits passes Flow::kEnd: its
// statement is still checked and its end consumed, but the run ends either way.
[[nodiscard]] inline Flow EndOfCommand(Lexer& lx, Flow afterEnd = Flow::kContinue) {
  return lx.EndStatement() ? afterEnd : Flow::kEnd;
}

}  // namespace twd3
