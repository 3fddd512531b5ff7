#pragma once

#include <string>
#include <string_view>

#include "platform/player_settings.h"

namespace twd3 {

// The [text] section of settings.ini: text out, the socket, the clipboard and speech.
// Returns false when the value cannot be read; keys it does not know are passed over.
bool ReadTextSetting(PlayerSettings& s, std::string_view key, std::string_view value);
std::string FormatTextSettings(const PlayerSettings& s);

}  // namespace twd3
