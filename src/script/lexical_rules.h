#pragma once

#include <cstddef>
#include <cstdint>

namespace twd3 {

// What the scenario's bytes are to its readers: what they skip, where a word or a number ends,
// how long a word may be. The lexer reads by these rules, and the checker's scanner by the same.
struct LexicalRules {
  static constexpr size_t kMaxToken = 511;

  static constexpr bool IsBlank(uint8_t b) { return b == ' ' || b == '\t'; }
  static constexpr bool IsWhite(uint8_t b) { return IsBlank(b) || b == '\n'; }
  // Ends a word: a keyword, a label, a variable's name.
  static constexpr bool IsSeparator(uint8_t b) {
    return b == ':' || b == '\t' || b == '\n' || b == ',' || b == ' ' || b == 0;
  }
  static constexpr bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
  // A number, or "$" and the variable that holds it.
  static constexpr bool IsNumberStart(uint8_t b) {
    return b == '-' || b == '+' || b == '$' || IsDigit(b);
  }
  // What the number reader passes over after the value it took, as part of the number.
  static constexpr bool IsNumberContinuation(uint8_t b) {
    return b == '-' || b == '+' || IsDigit(b);
  }
};

}  // namespace twd3
