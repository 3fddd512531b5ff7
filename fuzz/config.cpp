// twd3.def and global.sav parsers on any bytes.
#include <string_view>

#include "app/config_file.h"
#include "save/global_flags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  twd3::AppConfig config;
  twd3::ParseConfig(text, config);
  twd3::ParseGlobalFlags(text);
  return 0;
}
