// The headless runner's event lines: any bytes read as one line.
#include "headless/event_script.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  twd3::ParseEvent(line);
  twd3::ParseKeyName(line);
  return 0;
}
