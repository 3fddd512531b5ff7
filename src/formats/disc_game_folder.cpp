#include "formats/disc_game_folder.h"

#include <algorithm>

#include "formats/sjis.h"

namespace twd3 {

namespace {

// Folders at the root looked into; more than this is no game disc.
constexpr size_t kMaxFolders = 256;

bool HoldsGame(const std::vector<IsoEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const IsoEntry& e) {
    return !e.directory && (IsoNameMatches(e.name, "0.txt") || IsoNameMatches(e.name, "0.scp"));
  });
}

}  // namespace

std::optional<std::string> FindDiscGameFolder(IsoFileSystem& fs, std::string& error) {
  std::vector<IsoEntry> root;
  if (!fs.List(fs.Root(), root, error)) return std::nullopt;
  if (HoldsGame(root)) return std::string();
  std::vector<std::string> found;
  std::vector<IsoEntry> inside;
  size_t folders = 0;
  for (const IsoEntry& e : root) {
    if (!e.directory) continue;
    if (++folders > kMaxFolders) {
      error = "more than " + std::to_string(kMaxFolders) +
              " folders at the disc's root: no game folder looked for";
      return std::nullopt;
    }
    if (!fs.List(e, inside, error)) return std::nullopt;
    if (HoldsGame(inside)) found.push_back(e.name);
  }
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    error =
        "no folder on the disc holds a game (0.txt or 0.scp), neither the root nor one below it";
  } else {
    error = "several folders on the disc hold a game (0.txt or 0.scp):";
    for (size_t i = 0; i < found.size(); ++i) error += (i ? ", " : " ") + SjisToUtf8(found[i]);
  }
  return std::nullopt;
}

}  // namespace twd3
