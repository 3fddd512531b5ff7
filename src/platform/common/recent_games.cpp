#include "platform/common/recent_games.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <system_error>

#include "formats/bytes.h"
#include "formats/file_reading.h"
#include "platform/atomic_file.h"
#include "platform/user_dirs.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

// Twenty games with long paths and captions take a few kilobytes.
constexpr uint64_t kMaxFileBytes = 1 << 20;

std::string Escaped(std::string_view field) {
  std::string out;
  for (char c : field) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Nothing when an escape is unknown or cut off.
std::optional<std::string> Unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<fs::path> AbsolutePath(std::string_view field) {
  std::optional<std::string> text = Unescaped(field);
  if (!text || text->empty() || text->front() != '/' || text->find('\0') != std::string::npos)
    return std::nullopt;
  return fs::path(*text);
}

}  // namespace

void RecentGames::Played(RecentGame game) {
  Remove(game.path);
  games.insert(games.begin(), std::move(game));
  if (games.size() > kMaxGames) games.resize(kMaxGames);
}

void RecentGames::Remove(const fs::path& path) {
  std::erase_if(games, [&](const RecentGame& g) { return g.path == path; });
}

fs::path DefaultRecentGamesPath() {
  const fs::path data = DataHome();
  if (data.empty()) return {};
  return data / "twd3" / "recent-games";
}

RecentGames ParseRecentGames(std::string_view text) {
  RecentGames recent;
  for (const std::string_view line : TextLines(text)) {
    const std::vector<std::string_view> f = Fields(line);
    if (f.size() == 2 && f[0] == "folder") {
      if (std::optional<fs::path> p = AbsolutePath(f[1])) recent.lastFolder = *p;
      continue;
    }
    if (f.size() != 5 || f[0] != "game" || (f[2] != "folder" && f[2] != "disc")) continue;
    RecentGame game;
    auto [ptr, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), game.lastPlayed);
    if (ec != std::errc() || ptr != f[1].data() + f[1].size()) continue;
    std::optional<fs::path> path = AbsolutePath(f[3]);
    std::optional<std::string> caption = Unescaped(f[4]);
    if (!path || !caption) continue;
    game.path = *path;
    game.caption = *caption;
    game.disc = f[2] == "disc";
    const bool seen = std::any_of(recent.games.begin(), recent.games.end(),
                                  [&](const RecentGame& g) { return g.path == game.path; });
    if (!seen && recent.games.size() < RecentGames::kMaxGames)
      recent.games.push_back(std::move(game));
  }
  return recent;
}

std::string FormatRecentGames(const RecentGames& recent) {
  std::string text;
  for (const RecentGame& g : recent.games) {
    text += "game\t" + std::to_string(g.lastPlayed) + (g.disc ? "\tdisc\t" : "\tfolder\t") +
            Escaped(g.path.string()) + "\t" + Escaped(g.caption) + "\n";
  }
  if (!recent.lastFolder.empty()) text += "folder\t" + Escaped(recent.lastFolder.string()) + "\n";
  return text;
}

RecentGames LoadRecentGames(const fs::path& path) {
  std::error_code ec;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, kMaxFileBytes, ec);
  if (!bytes) return {};
  return ParseRecentGames(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool SaveRecentGames(const fs::path& path, const RecentGames& recent) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const std::string text = FormatRecentGames(recent);
  return WriteFileAtomically(path,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace twd3
