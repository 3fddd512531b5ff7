#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace twd3 {

// twd3's command line.
struct WindowOptions {
  int scale = 1;  // whole-number zoom of the window-mode picture, 1 to 8
  bool help = false;
  bool version = false;
  std::optional<std::string> gameDir;
};

inline constexpr const char* kWindowUsage = "usage: twd3 [--scale N] [GAME_DIR]\n";

inline constexpr const char* kWindowHelp =
    "usage: twd3 [--scale N] [GAME_DIR]\n"
    "\n"
    "Plays the game in GAME_DIR (default: the current directory) in a window. Message boxes,\n"
    "warnings and script errors (as FILE:LINE:COL: error: MESSAGE) are also written to\n"
    "standard error.\n"
    "\n"
    "  --scale N   enlarge the window-mode picture N times (1 to 8, default 1)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";

// The options after the program's name; nothing when they cannot be read (bad usage).
std::optional<WindowOptions> ParseWindowOptions(std::span<const std::string_view> args);

}  // namespace twd3
