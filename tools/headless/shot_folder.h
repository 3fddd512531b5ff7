#pragma once

#include <filesystem>
#include <string>

#include "platform/frame.h"

namespace twd3 {

// Where the runner's screenshot event may write: the folder given with --shots, else the game
// folder. FILE is relative to it, or an absolute path inside it or the game folder; it may not
// climb out with `..` nor pass through a link, and the picture replaces whatever has the name
// whole (a temporary file renamed), so nothing is written in place or through a link.
class ShotFolder {
 public:
  // `shots` empty: the game folder.
  ShotFolder(std::filesystem::path game, std::filesystem::path shots)
      : game_(std::move(game)), shots_(std::move(shots)) {}

  // Empty when the picture is in place; otherwise why not.
  std::string Write(const ClientFrame& frame, const std::string& file) const;

 private:
  std::filesystem::path game_;
  std::filesystem::path shots_;
};

}  // namespace twd3
