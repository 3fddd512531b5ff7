#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/disc_game.h"

namespace twd3 {

// What a player gives as the game: a folder, or a disc image (.cue, .ccd, .mds, .iso, a lone
// .bin/.img/.mdf), or a folder that holds no scenario but exactly one image (a sheet wins over
// the sectors beside it), or a CD drive's device (/dev/cdrom, /dev/sr0).
struct GameSource {
  std::filesystem::path root;            // the folder, or the image's file or device (absolute)
  std::shared_ptr<const DiscGame> disc;  // the image or the drive opened, when it is one
  // Where the program runs: the folder, or the image's folder; for a drive, where it started.
  std::filesystem::path runIn;
};

// Whether the folder holds a scenario (0.txt or 0.scp, in any case).
bool HoldsScenario(const std::filesystem::path& folder);

// Nothing, with `error` naming the path and the fault, when there is no such folder or the image
// cannot be played.
std::optional<GameSource> OpenGameSource(const std::filesystem::path& given, std::string& error);

}  // namespace twd3
