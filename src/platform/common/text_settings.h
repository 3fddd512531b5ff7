#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/player_settings.h"

namespace twd3 {

// The [text] section of settings.ini: text out, the socket, the clipboard and speech.
// Returns false when the value cannot be read; keys it does not know are passed over.
bool ReadTextSetting(PlayerSettings& s, std::string_view key, std::string_view value);
std::string FormatTextSettings(const PlayerSettings& s);

// Where settings.ini's `out` is written: an absolute path as it is, a relative one in the
// player's $XDG_DATA_HOME/twd3 (made when missing), never the game folder, whose files the game
// ships. Empty, with `why`, when it would leave that folder or there is no home.
std::filesystem::path PlayerTextOutPath(const std::string& out, std::string& why);

}  // namespace twd3
