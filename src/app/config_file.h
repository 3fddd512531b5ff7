#pragma once

#include <string_view>

#include "engine/config.h"

namespace twd3 {

enum class ConfigResult {
  Ok,
  TooManyPlugins,  // a 21st plug-in row: the program must not start
};

// Reads twd3.def's tokens (the file's bytes, read as a text-mode file) into `config`.
ConfigResult ParseConfig(std::string_view fileBytes, AppConfig& config);

}  // namespace twd3
