// The programs' command lines: the input is the arguments, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "headless/options.h"
#include "window_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> args;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find('\0', start);
    if (end == std::string_view::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  twd3::ParseHeadlessOptions(args);
  twd3::ParseWindowOptions(args);
  return 0;
}
