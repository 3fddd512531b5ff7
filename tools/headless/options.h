#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/player_settings.h"

namespace twd3 {

// twd3-headless's command line.
struct HeadlessOptions {
  std::string eventsPath;    // "-" reads standard input; empty: no events
  std::string mediaLogPath;  // empty: no log
  uint64_t limitMs = 600000;
  uint32_t seed = 0;
  bool singleInstance = false;
  // The player's settings, as the window keeps them (--smooth-text, --auto, --auto-speed N).
  PlayerSettings settings;
  std::optional<std::string> gameDir;
};

inline constexpr const char* kHeadlessUsage =
    "usage: twd3-headless [--events FILE] [--mci-log FILE] [--limit MS] [--seed N] "
    "[--single-instance] [--smooth-text] [--auto] [--auto-speed N] [GAME_DIR]\n";

// The options after the program's name; nothing when they cannot be read (bad usage).
std::optional<HeadlessOptions> ParseHeadlessOptions(std::span<const std::string_view> args);

}  // namespace twd3
