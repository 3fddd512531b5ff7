#include "recent_entry.h"

#include <ctime>
#include <system_error>

#include "app/config_file.h"
#include "formats/file_reading.h"
#include "formats/sjis.h"
#include "platform/game_folder.h"
#include "save/slot_card.h"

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

Picture LastSavePicture(const RecentGame& game) {
  namespace fs = std::filesystem;
  if (game.disc) return {};
  // A card is a 160 x 120 picture and a line or two.
  constexpr uint64_t kMaxCardBytes = 1 << 20;
  std::optional<fs::path> newest;
  fs::file_time_type newestTime{};
  for (const fs::path& dir :
       {game.path, GameFolder::DefaultWriteFallback(game.path, game.caption)}) {
    std::error_code ec;
    size_t looked = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
      if (++looked > 10000) break;
      const std::string name = e.path().filename().string();
      if (name.size() < 9 || name.compare(name.size() - 9, 9, ".sav.card") != 0) continue;
      std::error_code fileEc;
      const fs::file_time_type when = e.last_write_time(fileEc);
      if (fileEc || (newest && when <= newestTime)) continue;
      newest = e.path();
      newestTime = when;
    }
  }
  if (!newest) return {};
  std::error_code ec;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(*newest, kMaxCardBytes, ec);
  if (!bytes) return {};
  std::optional<SlotCard> card = ParseSlotCard(*bytes);
  return card ? std::move(card->picture) : Picture{};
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
