#include "graphics/plugin_table.h"

namespace twd3 {

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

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

}  // namespace twd3
