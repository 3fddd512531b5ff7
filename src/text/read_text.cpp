#include "text/read_text.h"

#include <charconv>

#include "formats/decimal.h"

namespace twd3 {
namespace {

constexpr std::string_view kHeader = "twd3 read text 1";

std::string Hex(uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
  return text;
}

}  // namespace

uint64_t ScenarioKey(std::span<const uint8_t> bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash ^ bytes.size();
}

std::string FormatReadText(uint64_t key, const std::set<int64_t>& positions) {
  std::string text(kHeader);
  text += "\n" + Hex(key) + "\n";
  text.reserve(text.size() + positions.size() * 9);
  char digits[24];
  for (int64_t pos : positions) {
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits - 1, pos);
    *end.ptr = '\n';
    text.append(digits, end.ptr + 1);
  }
  return text;
}

std::optional<std::set<int64_t>> ParseReadText(std::string_view text, uint64_t key,
                                               int64_t scenarioBytes) {
  std::set<int64_t> positions;
  int line = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // a write cut short
    std::string_view word = text.substr(0, end);
    if (!word.empty() && word.back() == '\r') word.remove_suffix(1);
    text.remove_prefix(end + 1);
    if (line == 0) {
      if (word != kHeader) return std::nullopt;
    } else if (line == 1) {
      if (word != Hex(key)) return std::nullopt;
    } else {
      std::optional<int64_t> pos = ParseDecimal<int64_t>(word);
      if (!pos) return std::nullopt;
      if (*pos >= 0 && *pos < scenarioBytes) positions.insert(*pos);
    }
    ++line;
  }
  if (line < 2) return std::nullopt;
  return positions;
}

}  // namespace twd3
