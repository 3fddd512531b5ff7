#include <optional>
#include <string>

#include "formats/archive.h"
#include "formats/bmp_reader.h"
#include "formats/bytes.h"
#include "formats/picture_formats.h"
#include "graphics/plugin_table.h"
#include "graphics/surface.h"
#include "platform/game_folder.h"

namespace twd3 {

namespace {

// Shown in archive mode in place of an entry that cannot be extracted.
constexpr std::string_view kNotFoundPicture = "notfound.bmp";
// No picture within the size limits needs a larger file (a 32-bit bitmap of the largest size
// takes 256 MiB); anything beyond is not read into memory at all.
constexpr uint64_t kMaxPictureFileBytes = uint64_t{512} << 20;

}  // namespace

LoadResult Surface::LoadPicture(const GameFolder& folder, std::string_view name,
                                const PluginTable& plugins, const ArchiveSettings& archive) {
  std::string_view current = name;
  std::optional<std::vector<uint8_t>> bytes;
  if (archive.archiveMode) {
    if (FindArchiveHandler(archive.archiveDllName) == ArchiveHandler::kUnavailable) {
      return LoadResult::kArchiveHandlerUnavailable;
    }
    ArchiveEntry entry = folder.ExtractFromArchive(archive.archiveFileName, name);
    if (entry.status == ArchiveStatus::kExtracted) {
      bytes = std::move(entry.bytes);
    } else {
      current = kNotFoundPicture;
    }
  }
  if (!bytes) {
    const std::optional<uint64_t> size = folder.Size(current);
    if (!size || *size > kMaxPictureFileBytes) return LoadResult::kNothing;
    bytes = folder.Read(current, kMaxPictureFileBytes);
  }
  if (!bytes) return LoadResult::kNothing;

  // A name ending in BMP (any case) is a bitmap, whatever comes before: A.B.BMP is one.
  if (current.size() >= 3 && AsciiUpper(current.substr(current.size() - 3)) == "BMP") {
    std::optional<Picture> picture = ReadBmp(*bytes);
    if (!picture) return LoadResult::kNothing;
    *this = Surface(std::move(*picture));
    return LoadResult::kLoaded;
  }
  // Otherwise the extension is everything after the first dot past the first character, so
  // A.B.JPG has the extension B.JPG.
  size_t dot = current.find('.', 1);
  if (dot == std::string_view::npos) return LoadResult::kNothing;
  const PluginTable::Row* row = plugins.Find(AsciiUpper(current.substr(dot + 1)));
  if (row == nullptr) return LoadResult::kNothing;
  return LoadWithPlugin(*bytes, row->pluginFile);
}

LoadResult Surface::LoadWithPlugin(const std::vector<uint8_t>& bytes, std::string_view pluginFile) {
  // The file's own signature decides, as plug-ins check what they are given; the plug-in's name
  // only matters for data no decoder recognises.
  const PictureFormat* format = FormatOfBytes(bytes);
  if (format == nullptr) format = FormatOfPlugin(pluginFile);
  if (format == nullptr) return LoadResult::kPluginUnavailable;
  std::optional<Picture> picture = format->decode(bytes);
  if (!picture) return LoadResult::kNothing;
  *this = Surface(std::move(*picture));
  return LoadResult::kLoaded;
}

}  // namespace twd3
