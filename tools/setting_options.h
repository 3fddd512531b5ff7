#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/setting_table.h"

namespace twd3 {

// The options of the player's settings on both programs' command lines, made from the settings'
// table (platform/setting_table.h): what each program takes, its usage and its --help.
enum class Program { kWindow, kRunner };

// The settings the command line gave, over the defaults (or over settings.ini, for the window).
struct SettingOptions {
  PlayerSettings settings;
  std::vector<const SettingRow*> given;  // in the order given; each at most once

  bool Gave(const SettingRow& row) const;
  // Sets in `to` every setting given here.
  void ApplyTo(PlayerSettings& to) const;
};

enum class OptionRead { kNotASetting, kRead, kBad };
// Reads args[i] when it is one of the program's setting options, moving i past its value.
OptionRead ReadSettingOption(Program program, std::span<const std::string_view> args, size_t& i,
                             SettingOptions& options);

// The option's name in the program; empty when it has none.
std::string_view OptionOf(Program program, const SettingRow& row);

// What is wrong with args[at], where a program's parser stopped: "bad value for --scale: 9",
// "--text-out needs a value", "unknown option: --x", "one game folder only: b". `valued` are
// the program's own options that take a value, besides its setting options.
std::string BadUsage(Program program, std::span<const std::string_view> args, size_t at,
                     std::span<const std::string_view> valued);

// "[--smooth-text] [--auto-speed N] …" for the usage line.
std::string SettingOptionsUsage(Program program);

// A line of --help: "  --option VALUE   text", the text wrapped to the width and its lines
// after the first indented to `column`.
struct OptionHelp {
  std::string option;  // with its value: "--events FILE"
  std::string text;
};
std::string FormatOptionHelp(const std::vector<OptionHelp>& options, size_t column);
// The program's setting options for FormatOptionHelp.
std::vector<OptionHelp> SettingOptionsHelp(Program program);

// The text wrapped to --help's width, each line ended.
std::string Wrapped(std::string_view text);

// The keys of settings.ini, section by section: "[player] scale, full_screen … [text] out …".
std::string SettingsFileKeys();

// The settings' table of docs/playing.md (Markdown), one row a setting; a test holds the page to
// it, and prints it when they differ.
std::string SettingsTableMarkdown();

}  // namespace twd3
