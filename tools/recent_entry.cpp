#include "recent_entry.h"

#include <ctime>
#include <system_error>

#include "app/config_file.h"
#include "formats/file_reading.h"
#include "formats/sjis.h"

namespace twd3 {

RecentGame RecentEntryFor(const GameSource& source) {
  RecentGame game;
  game.path = source.root;
  game.disc = source.disc != nullptr;
  game.lastPlayed = static_cast<int64_t>(std::time(nullptr));
  if (source.disc) {
    game.caption = source.disc->VolumeLabel();
    return game;
  }
  for (const char* name : {"twd3.def", "TWD3.DEF", "Twd3.def"}) {
    std::error_code ec;
    std::optional<std::vector<uint8_t>> bytes =
        ReadWholeFile(source.root / name, kMaxConfigFileBytes, ec);
    if (!bytes) continue;
    AppConfig config;
    ParseConfig(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                config);
    game.caption = SjisToUtf8(config.windowCaption);
    break;
  }
  return game;
}

void OfferInstalledDemo(RecentGames& recent) {
  if (!recent.games.empty()) return;
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  const std::filesystem::path demo =
      program.parent_path().parent_path() / "share" / "twd3" / "games" / "demo";
  if (!std::filesystem::is_directory(demo, ec)) return;
  recent.games.push_back({demo, "twd3 デモ", false, 0});
}

}  // namespace twd3
