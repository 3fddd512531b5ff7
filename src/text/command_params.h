#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/engine_window.h"
#include "script/command_table.h"

namespace twd3 {

// Reads N numbers, consecutive parameters separated as the readers separate them; nothing after a
// reader's error (already reported).
template <size_t N>
std::optional<std::array<int32_t, N>> ReadNumbers(EngineWindow& w) {
  std::array<int32_t, N> numbers{};
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) w.lexer.SkipParamSeparators();
    numbers[i] = w.lexer.ReadNumber();
    if (w.script.failed) return std::nullopt;
  }
  return numbers;
}

// Closes the statement: the run goes on unless it did not end properly.
inline Flow EndOfCommand(EngineWindow& w) {
  return w.lexer.EndStatement() ? Flow::Continue : Flow::End;
}

}  // namespace twd3
