#include "graphics/plugin_table.h"

#include "formats/bytes.h"
#include "formats/picture_formats.h"

namespace twd3 {

PluginTable PluginTable::BuiltIn() {
  PluginTable table;
  table.rows[0] = {"JPG", "Ifjpeg.spi"};
  table.rows[1] = {"GIF", "Ifgif.spi"};
  table.pluginCount = 2;
  return table;
}

bool PluginTable::Register(std::string_view extension, std::string_view pluginFile) {
  std::string upper = AsciiUpper(extension);
  for (int i = 0; i < pluginCount; ++i) {
    if (rows[i].extension == upper) {
      rows[i].pluginFile = pluginFile;
      return true;
    }
  }
  if (pluginCount >= kMaxRows) return false;
  rows[pluginCount++] = {std::move(upper), std::string(pluginFile)};
  return true;
}

const PluginTable::Row* PluginTable::Find(std::string_view upperExtension) const {
  for (int i = 0; i < pluginCount && i < kMaxRows; ++i) {
    if (rows[i].extension == upperExtension) return &rows[i];
  }
  return nullptr;
}

std::string PictureExtension(std::string_view name) {
  const size_t dot = name.find('.', 1);
  return dot == std::string_view::npos ? std::string() : AsciiUpper(name.substr(dot + 1));
}

std::string MissingPluginLine(std::string_view name, const PluginTable& plugins,
                              std::span<const uint8_t> firstBytes) {
  if (name.size() >= 3 && AsciiUpper(name.substr(name.size() - 3)) == "BMP") return {};
  const std::string extension = PictureExtension(name);
  if (extension.empty() || plugins.Find(extension)) return {};
  const PictureFormat* format = FormatOfBytes(firstBytes);
  if (format == nullptr) return {};
  return "[" + extension + "=" + std::string(format->plugin) + "]";
}

}  // namespace twd3
