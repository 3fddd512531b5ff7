#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/player_settings.h"

namespace twd3 {

// $XDG_CONFIG_HOME/twd3/settings.ini (or under ~/.config); empty when no home is known.
std::filesystem::path DefaultSettingsPath();

// The settings an INI text gives, starting from the defaults: unknown keys and sections are passed
// over, values out of range are held to it. Nothing when the text is damaged (a line that is
// neither a section, a key = value nor a comment, or a value that is not a number or a yes/no).
std::optional<PlayerSettings> ParseSettings(std::string_view text);
std::string FormatSettings(const PlayerSettings& settings);

// Reads the file; the defaults when it does not exist. A damaged or unreadable file gives the
// defaults too, with the reason in `warning`.
PlayerSettings LoadSettingsFile(const std::filesystem::path& path, std::string* warning);
// Writes the file whole (temporary file and rename), making its folder; false on failure.
bool SaveSettingsFile(const std::filesystem::path& path, const PlayerSettings& settings);

}  // namespace twd3
