#pragma once

#include <string>
#include <string_view>

#include "graphics/plugin_table.h"

namespace twd3 {

// What twd3.def sets. Texts are Shift_JIS bytes, at most 255 of them.
struct AppConfig {
  bool startFullScreen = false;
  bool autoSaveMode = false;
  std::string windowCaption;
  std::string saveSlotWord = "\x82\xb5\x82\xa8\x82\xe8";  // "しおり"
  std::string archiveDllName;
  PluginTable plugins = PluginTable::BuiltIn();
};

enum class ConfigResult {
  Ok,
  TooManyPlugins,  // a 21st plug-in row: the program must not start
};

// Reads twd3.def's tokens (the file's bytes, read as a text-mode file) into `config`.
ConfigResult ParseConfig(std::string_view fileBytes, AppConfig& config);

}  // namespace twd3
