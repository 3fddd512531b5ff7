#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace twd3 {

class GameFolder;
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

// A device-independent picture: rows stored bottom-up, each padded to a multiple of four bytes,
// three bytes per pixel (blue, green, red). Callers address pixels by image coordinates, (0, 0)
// being the top-left corner. Pictures of other depths are converted to this form when loaded.
struct Surface {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> pixels;

  // Black, or empty when the size is not positive or beyond what any picture may have.
  static Surface Create(int width, int height);

  bool Empty() const { return pixels.empty(); }
  void Release() { *this = Surface{}; }

  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(height - 1 - y) * stride; }
  const uint8_t* Row(int y) const {
    return pixels.data() + static_cast<size_t>(height - 1 - y) * stride;
  }
  uint8_t* At(int x, int y) { return Row(y) + x * 3; }
  const uint8_t* At(int x, int y) const { return Row(y) + x * 3; }

  void Fill(uint8_t red, uint8_t green, uint8_t blue);

  // Replaces this surface with the picture `name` (defined in picture_loading.cpp). On any
  // result but kLoaded the surface is left untouched.
  LoadResult LoadPicture(GameFolder& folder, std::string_view name, const PluginTable& plugins,
                         const ArchiveSettings& archive);
  // Decodes `bytes` as the image plug-in `pluginFile` would (any depth becomes 24-bit).
  LoadResult LoadWithPlugin(const std::vector<uint8_t>& bytes, std::string_view pluginFile);
};

}  // namespace twd3
