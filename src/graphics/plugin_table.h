#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace twd3 {

// Which image plug-in decodes which file-name extension. Rows are searched from the first.
struct PluginTable {
  static constexpr int kMaxRows = 20;

  struct Row {
    std::string extension;  // upper case, without the dot
    std::string pluginFile;
  };

  std::array<Row, kMaxRows> rows;
  int32_t pluginCount = 0;

  // The table as it is before twd3.def is read.
  static PluginTable BuiltIn();

  // Adds a row, or replaces the plug-in of the row that already has `extension` (compared after
  // upper-casing). False when the extension is new and all rows are taken.
  bool Register(std::string_view extension, std::string_view pluginFile);

  // The plug-in for an extension as a picture name carries it (upper-cased, exact), or null.
  const Row* Find(std::string_view upperExtension) const;
};

// Where pictures come from: the game folder, or an archive when `archiveMode` is on.
struct ArchiveSettings {
  std::string archiveDllName;   // the archive handler twd3.def names
  std::string archiveFileName;  // set by ARCON
  bool archiveMode = false;
};

// The extension a picture name is looked up by: everything after the first "." past its first
// character (A.B.JPG has B.JPG), upper-cased; empty when there is none.
std::string PictureExtension(std::string_view name);

// For a picture whose extension no row holds, the twd3.def line that would let it load
// ("[PNG=Ifpng.spi]"), given the format its first bytes announce; empty when a row holds it, the
// name ends in BMP (read without a plug-in), or the data is no picture a plug-in reads.
std::string MissingPluginLine(std::string_view name, const PluginTable& plugins,
                              std::span<const uint8_t> firstBytes);

}  // namespace twd3
