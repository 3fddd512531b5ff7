#include <array>
#include <memory>
#include <optional>
#include <string>

#include "formats/archive.h"
#include "formats/bmp_reader.h"
#include "formats/image_decoders.h"
#include "formats/sequential_reader.h"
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
  std::unique_ptr<SequentialReader> reader;
  if (archive.archiveMode) {
    if (FindArchiveHandler(archive.archiveDllName) == ArchiveHandler::kUnavailable) {
      return LoadResult::kArchiveHandlerUnavailable;
    }
    ArchiveEntry entry = folder.ExtractFromArchive(archive.archiveFileName, name);
    if (entry.status == ArchiveStatus::kExtracted) {
      reader = std::make_unique<SpanReader>(SpanReader::Own(std::move(entry.bytes)));
    } else {
      current = kNotFoundPicture;
    }
  }
  if (!reader) {
    // Decoded from the file as it is read: the file and the picture are never held at once.
    std::error_code error;
    reader = folder.OpenReader(current, kMaxPictureFileBytes, error);
  }
  if (!reader) return LoadResult::kNothing;

  // A name ending in BMP (any case) is a bitmap, whatever comes before: A.B.BMP is one.
  if (current.size() >= 3 && AsciiUpper(current.substr(current.size() - 3)) == "BMP") {
    std::optional<Picture> picture = ReadBmpFrom(*reader);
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
  return LoadWithPlugin(*reader, row->pluginFile);
}

LoadResult Surface::LoadWithPlugin(const std::vector<uint8_t>& bytes, std::string_view pluginFile) {
  SpanReader reader(bytes);
  return LoadWithPlugin(reader, pluginFile);
}

LoadResult Surface::LoadWithPlugin(SequentialReader& reader, std::string_view pluginFile) {
  // The file's own signature decides, as plug-ins check what they are given; the plug-in's name
  // only matters for data no decoder recognises.
  std::array<uint8_t, 8> magic{};
  const size_t got = reader.Read(magic);
  PrefixedReader file(std::span(magic.data(), got), reader);
  ImageFormat format = DetectImageFormat(std::span(magic.data(), got));
  if (format == ImageFormat::kUnknown) format = FormatOfPlugin(pluginFile);
  std::optional<Picture> picture;
  switch (format) {
    case ImageFormat::kBmp:
      picture = ReadBmpFrom(file);
      break;
    case ImageFormat::kJpeg:
      picture = DecodeJpegFrom(file);
      break;
    case ImageFormat::kGif:
      picture = DecodeGifFrom(file);
      break;
    case ImageFormat::kPng:
      picture = DecodePngFrom(file);
      break;
    case ImageFormat::kUnknown:
      return LoadResult::kPluginUnavailable;
  }
  if (!picture) return LoadResult::kNothing;
  *this = Surface(std::move(*picture));
  return LoadResult::kLoaded;
}

}  // namespace twd3
