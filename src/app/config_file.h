#pragma once

#include <cstdint>
#include <string_view>

#include "engine/config.h"

namespace twd3 {

// twd3.def holds a caption, a few words and at most twenty plug-in rows, a few kilobytes in all;
// a larger file is no configuration and is not read.
inline constexpr uint64_t kMaxConfigFileBytes = 1 << 20;

enum class ConfigResult {
  kOk,
  kTooManyPlugins,  // a 21st plug-in row: the program must not start
};

// Reads twd3.def's tokens (the file's bytes, read as a text-mode file) into `config`.
ConfigResult ParseConfig(std::string_view fileBytes, AppConfig& config);

}  // namespace twd3
