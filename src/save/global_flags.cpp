#include "save/global_flags.h"

#include <cctype>
#include <climits>

namespace twd3 {

std::string FormatGlobalFlags(const GlobalFlags& flags) {
  std::string text;
  for (int32_t value : flags.flags) {
    text += std::to_string(value);
    text += ' ';
  }
  return text;
}

GlobalFlags ParseGlobalFlags(std::string_view text) {
  // As fscanf("%d") reads them: white space skipped, optional sign, digits; the first thing that
  // is not a number ends the reading.
  GlobalFlags flags;
  size_t pos = 0;
  for (int i = 0; i < GlobalFlags::kCount; ++i) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) break;
    int64_t value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    flags.flags[i] = static_cast<int32_t>(value);
  }
  return flags;
}

}  // namespace twd3
