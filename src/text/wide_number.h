#pragma once

#include <cstdint>
#include <string>

namespace twd3 {

// The decimal value as full-width digits, padded with full-width spaces to `width` cells
// (-1: no padding; negative widths pad on the right). The minus sign is not shown.
std::string FormatNumberWide(int32_t value, int32_t width);

}  // namespace twd3
