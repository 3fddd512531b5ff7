/*
 * Writes a screenshot below the folder of --shots, or the game folder when there is none, and
 * returns an empty string or the reason it failed. A walk that accepts no links first finds the
 * folder and file name; the picture is then written relative to that folder.
 */
#include "headless/shot_folder.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/common/screenshot_file.h"
#include "platform/folder_walk.h"

namespace twd3 {

std::string ShotFolder::Write(const ClientFrame& frame, const std::string& file) const {
  namespace fs = std::filesystem;
  const fs::path path(file);
  const fs::path& base = shots_.empty() ? game_ : shots_;
  std::error_code error;
  std::optional<FolderEntry> entry;
  if (path.is_absolute()) {
    // The game folder is tried only when the path lies outside the first one.
    for (const fs::path* root : {&base, &game_}) {
      entry = WalkToPath(*root, path, LinkRule::kNone, error);
      if (error != FolderError::kLeadsOutside) break;
    }
  } else {
    // The walk takes a backslash between folders too.
    for (size_t at = 0; at <= file.size();) {
      const size_t end = std::min(file.find_first_of("/\\", at), file.size());
      // Only a whole piece counts: a/../b is refused, a..b is not.
      if (file.compare(at, end - at, "..") == 0) error = FolderError::kLeadsOutside;
      at = end + 1;
    }
    if (!error) entry = WalkFolder(base, file, LinkRule::kNone, false, error);
  }
  if (error == FolderError::kLeadsOutside) {
    return "it lies outside " +
           std::string(shots_.empty() ? "the game folder" : "the folder of --shots");
  }
  if (error == FolderError::kThroughLink) return "a folder on the way is a link";
  // A file that does not exist yet is no failure once the walk has found its folder.
  if (!entry || (error && error != std::errc::no_such_file_or_directory)) {
    return (error ? error : std::make_error_code(std::errc::invalid_argument)).message();
  }
  error = WriteScreenshotAt(frame, entry->dir.Get(), entry->name);
  return error ? error.message() : "";
}

}  // namespace twd3
