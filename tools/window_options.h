#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "setting_options.h"

namespace twd3 {

// twd3's command line.
struct WindowOptions {
  // The player's settings for this run, over settings.ini (--scale, --smooth-text, the text
  // outputs …; the settings' table names them).
  SettingOptions settings;
  std::string warp;  // "*LABEL" or "FILE:LINE"; empty: *START
  bool watch = false;
  std::string translation;  // a PO file; empty: the game's own text
  // main looks at help before version, and at both before loading settings. A bad argument
  // anywhere still wins, since the parse then returns nothing.
  bool help = false;
  bool version = false;
  // When unset, main opens the current directory; a second folder on the command line is refused.
  std::optional<std::string> gameDir;
};

// "usage: twd3 …\n"
std::string WindowUsage();
std::string WindowHelp();

// The options after the program's name; nothing when they cannot be read (bad usage), and then
// `why`, when given, says which option and why.
std::optional<WindowOptions> ParseWindowOptions(std::span<const std::string_view> args,
                                                std::string* why = nullptr);

}  // namespace twd3
