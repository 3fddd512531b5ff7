#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/picture.h"

namespace twd3 {

class GameFolder;
class SequentialReader;
struct PluginTable;
struct ArchiveSettings;

// What LoadPicture did. The two "unavailable" results are the cases the player is told about with
// a message box; every other failure is silent and leaves the surface as it was.
enum class LoadResult {
  kLoaded,
  kNothing,
  kArchiveHandlerUnavailable,
  kPluginUnavailable,
};

// One of the engine's pictures: a Picture that knows how to load itself from the game's files.
struct Surface : Picture {
  Surface() = default;
  // Takes a decoded picture's pixels over without copying them.
  explicit Surface(Picture&& picture) : Picture(std::move(picture)) {}

  // Black, or empty when the size is not positive or beyond what any picture may have.
  static Surface Create(int width, int height, std::vector<uint8_t> memory = {}) {
    return Surface(Picture::Create(width, height, std::move(memory)));
  }

  void Release() { *this = Surface{}; }

  // Replaces this surface with the picture `name` (defined in picture_loading.cpp). On any
  // result but kLoaded the surface is left untouched.
  LoadResult LoadPicture(const GameFolder& folder, std::string_view name,
                         const PluginTable& plugins, const ArchiveSettings& archive);
  // Decodes `bytes` as the image plug-in `pluginFile` would (any depth becomes 24-bit).
  LoadResult LoadWithPlugin(const std::vector<uint8_t>& bytes, std::string_view pluginFile);
  // The same from a file as it is read.
  LoadResult LoadWithPlugin(SequentialReader& reader, std::string_view pluginFile);
};

}  // namespace twd3
