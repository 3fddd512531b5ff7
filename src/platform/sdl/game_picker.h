#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "formats/picture.h"
#include "platform/common/recent_games.h"

namespace twd3 {

struct PickerOptions {
  std::filesystem::path recentPath;  // where `recent` is kept; empty: nowhere
  // Why the game asked for could not be opened, shown in a box before the list: the Japanese
  // line first, the English under it.
  std::string errorJa;
  std::string errorEn;
  // The picture of a game's last save point, when its slots keep one; empty: none.
  std::function<Picture(const RecentGame&)> lastSavePicture;
};

// A window of its own listing the games played before and offering to open a folder or a disc
// image, by the chooser drawn in it or by dropping one onto it. The game chosen, or nothing when
// the player closed the window; `error` then says why no window could be opened, if that was it.
// Removing a vanished game and the chooser's last folder are kept in `recent` and its file.
std::optional<std::filesystem::path> PickGame(RecentGames& recent, const PickerOptions& options,
                                              std::string* error);

}  // namespace twd3
