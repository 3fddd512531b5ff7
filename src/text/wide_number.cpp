#include "text/wide_number.h"

#include <cstdio>

namespace twd3 {

std::string FormatNumberWide(int32_t value, int32_t width) {
  // Widths beyond the 19 characters the field holds are capped.
  if (width > 19) width = 19;
  if (width < -19) width = -19;
  char formatted[32];
  if (width == -1) {
    std::snprintf(formatted, sizeof formatted, "%d", value);
  } else {
    std::snprintf(formatted, sizeof formatted, "%*d", width, value);
  }
  std::string out;
  for (const char* c = formatted; *c; ++c) {
    if (*c == ' ') {
      out += "\x81\x40";
    } else if (*c >= '0' && *c <= '9') {
      out += '\x82';
      out += static_cast<char>(0x4F + (*c - '0'));
    }
  }
  return out;
}

}  // namespace twd3
