#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "script/lexical_rules.h"

namespace twd3 {

// The bytes of a loaded scenario as the lexer's readers see them, read by the lexer's own rules
// (script/lexical_rules.h). Nothing here reports; the checker's readers decide what is wrong.
class Scanner : public LexicalRules {
 public:
  // `size`: up to the first NUL, which ends the scenario.
  Scanner(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  uint8_t At(int64_t p) const { return p >= 0 && static_cast<size_t>(p) < size_ ? bytes_[p] : 0; }
  size_t Size() const { return size_; }

  int64_t SkipBlanks(int64_t p) const {
    while (IsBlank(At(p))) ++p;
    return p;
  }
  int64_t SkipWhite(int64_t p) const {
    while (IsWhite(At(p))) ++p;
    return p;
  }
  // What stands between two parameters: blanks, then commas and line ends.
  int64_t SkipSeparators(int64_t p) const {
    p = SkipBlanks(p);
    while (At(p) == ',' || At(p) == '\n') ++p;
    return p;
  }
  // The line end at or after `p`, or the end of the scenario.
  int64_t LineEnd(int64_t p) const {
    while (At(p) != 0 && At(p) != '\n') ++p;
    return p;
  }
  int64_t TokenEnd(int64_t p) const {
    while (!IsSeparator(At(p))) ++p;
    return p;
  }
  std::string Text(int64_t from, int64_t to) const {
    return std::string(reinterpret_cast<const char*>(bytes_) + from, to - from);
  }

  // A decimal number at `p` as the number reader takes it: atoi's value (held in 64 bits, so a
  // value outside 32 bits stays outside), then every continuation byte; returns the end.
  int64_t ScanDecimal(int64_t p, int64_t& value) const {
    bool negative = false;
    if (At(p) == '-' || At(p) == '+') negative = At(p++) == '-';
    value = 0;
    while (IsDigit(At(p))) value = std::min<int64_t>(value * 10 + (At(p++) - '0'), 1LL << 32);
    if (negative) value = -value;
    while (IsNumberContinuation(At(p))) ++p;
    return p;
  }

  enum class StringEnd { kClosed, kUnclosed };
  // A string literal whose opening quote is at `p`: its text, and the end after the closing quote.
  StringEnd ScanString(int64_t p, std::string& text, int64_t& end) const {
    ++p;
    const int64_t start = p;
    while (At(p) != '"') {
      if (At(p) == 0) {
        end = p;
        return StringEnd::kUnclosed;
      }
      ++p;
    }
    text = Text(start, p);
    end = p + 1;
    return StringEnd::kClosed;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
};

}  // namespace twd3
