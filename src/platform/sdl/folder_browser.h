#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace twd3 {

// The chooser drawn in the window where the desktop offers none: one folder's subfolders and the
// disc images in it, to walk into or choose.
struct FolderBrowser {
  struct Entry {
    std::string name;  // as the file system spells it
    bool folder = false;
  };
  std::filesystem::path folder;  // absolute
  std::vector<Entry> entries;    // folders first, then images, each sorted by name
  bool imagesToo = false;        // disc images are listed (and chosen) besides folders
  std::string error;             // why the folder could not be read

  // Reads `path`, or the nearest folder above it that exists.
  void Open(const std::filesystem::path& path);
  void Up() { Open(folder.parent_path()); }
};

}  // namespace twd3
