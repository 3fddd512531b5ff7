#pragma once

#include <optional>
#include <string>

#include "formats/iso9660_fs.h"

namespace twd3 {

// The folder of a disc's file system that holds the game: the root when it has 0.txt or 0.scp,
// else the one folder just below the root that has one ("" for the root, else that folder's name
// as on the disc). Several such folders, or none, is an error that says so.
std::optional<std::string> FindDiscGameFolder(IsoFileSystem& fs, std::string& error);

}  // namespace twd3
