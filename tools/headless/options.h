#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/player_settings.h"
#include "setting_options.h"

namespace twd3 {

// twd3-headless's command line.
struct HeadlessOptions {
  std::string eventsPath;    // "-" reads standard input; empty: no events
  std::string mediaLogPath;  // empty: no log
  uint64_t limitMs = 600000;
  uint32_t seed = 0;
  bool singleInstance = false;
  // The player's settings, as the window keeps them (--smooth-text, --auto, --auto-speed N; the
  // settings' table names them).
  PlayerSettings settings;
  std::string coveragePath;  // empty: no coverage file
  std::string shotsDir;      // empty: screenshots go into the game folder
  std::string warp;          // "*LABEL" or "FILE:LINE"; empty: *START
  std::string translation;   // a PO file; empty: the game's own text
  // Answered before any file is opened, help first when both are given. The rest of the line must
  // still be readable: --help beside an unknown option is bad usage.
  bool help = false;
  bool version = false;
  // Unset means the current folder. The parser also uses it to tell that a folder was already
  // named, which an empty string could not show.
  std::optional<std::string> gameDir;
};

// "usage: twd3-headless …\n"
std::string HeadlessUsage();
std::string HeadlessHelp();

// The options after the program's name; nothing when they cannot be read (bad usage).
// `why`, when given, says which option and why.
std::optional<HeadlessOptions> ParseHeadlessOptions(std::span<const std::string_view> args,
                                                    std::string* why = nullptr);

}  // namespace twd3
