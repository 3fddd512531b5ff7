#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace twd3 {

// twd3's command line.
struct WindowOptions {
  int scale = 1;            // whole-number zoom of the window-mode picture, 1 to 8; 0: "fit"
  bool scaleGiven = false;  // otherwise the player's settings choose
  bool smoothText = false;
  std::optional<std::string> gameDir;
};

inline constexpr const char* kWindowUsage =
    "usage: twd3 [--scale N|fit] [--smooth-text] [GAME_DIR]\n";

// The options after the program's name; nothing when they cannot be read (bad usage).
std::optional<WindowOptions> ParseWindowOptions(std::span<const std::string_view> args);

}  // namespace twd3
