#pragma once

#include <cstdint>
#include <vector>

namespace twd3 {

// The program's icon, drawn in code: a message window with lines of text and the click-wait
// mark on a deep blue tile.
struct AppIcon {
  static constexpr int kSize = 32;
  std::vector<uint32_t> argb;  // kSize x kSize, rows top-down, 0xAARRGGBB
};

AppIcon MakeAppIcon();

}  // namespace twd3
