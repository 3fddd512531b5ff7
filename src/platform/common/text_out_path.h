#pragma once

#include <filesystem>
#include <string>

namespace twd3 {

// Where settings.ini's `out` is written: an absolute path as it is, a relative one in the
// player's $XDG_DATA_HOME/twd3 (made when missing), never the game folder, whose files the game
// ships. Empty, with `why`, when it would leave that folder or there is no home.
std::filesystem::path PlayerTextOutPath(const std::string& out, std::string& why);

}  // namespace twd3
