#pragma once

#include <string>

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

}  // namespace twd3
