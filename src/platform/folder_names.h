#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/game_folder.h"

namespace twd3 {

// The names in the game's folder that holds `name` (a '/' or '\' path below the game folder), as
// the disk spells them, each with the folders of `name` before it as `name` writes them: what a
// misspelt file name may have meant. Empty when that folder cannot be reached.
std::vector<std::string> NamesBeside(const GameFolder& folder, std::string_view name);

}  // namespace twd3
