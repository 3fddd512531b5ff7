#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

// A game the player opened, as the window's list of games shows it.
struct RecentGame {
  std::filesystem::path path;  // the folder, the disc image or the drive's device (absolute)
  std::string caption;         // UTF-8: twd3.def's caption or the disc's label; may be empty
  bool disc = false;           // an image or a drive rather than a folder
  int64_t lastPlayed = 0;      // seconds since 1970
};

// The list, most recently played first, and the folder the chooser showed last.
struct RecentGames {
  static constexpr size_t kMaxGames = 20;
  std::vector<RecentGame> games;
  std::filesystem::path lastFolder;

  // Puts `game` first, replacing the entry for the same path; the list is kept to kMaxGames.
  void Played(RecentGame game);
  void Remove(const std::filesystem::path& path);
};

// $XDG_DATA_HOME/twd3/recent-games (or under ~/.local/share); empty when no home is known.
std::filesystem::path DefaultRecentGamesPath();

// The file is one game a line: "game" TAB seconds TAB "folder" or "disc" TAB path TAB caption,
// and one "folder" TAB path line; a tab, a line end or a backslash inside a field is escaped
// ("\t", "\n", "\\"). Lines that do not read so are passed over, as is a path that is not
// absolute, so a damaged file loses only its damaged lines.
RecentGames ParseRecentGames(std::string_view text);
std::string FormatRecentGames(const RecentGames& recent);

// A missing, unreadable or oversized file gives an empty list.
RecentGames LoadRecentGames(const std::filesystem::path& path);
// Writes the file whole (temporary file and rename), making its folder; false on failure.
bool SaveRecentGames(const std::filesystem::path& path, const RecentGames& recent);

}  // namespace twd3
