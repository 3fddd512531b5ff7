#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace twd3 {

// The whole of `text` as a decimal number of type T: nothing when any character is left over
// or the number does not fit, so "12x" and "" are refused, not read as 12 and 0.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace twd3
