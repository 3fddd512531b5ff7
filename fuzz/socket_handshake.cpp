// The text socket's checks of a handshake: the input is the Host, a NUL, then the Origin; the
// whole is also read as a socket_origins setting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/text_socket_guard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t split = all.find('\0');
  const std::string_view host = all.substr(0, split);
  const std::string_view origin = split == std::string_view::npos ? "" : all.substr(split + 1);
  std::vector<std::string> bad;
  twd3::SocketGuard guard{6677, twd3::ParseSocketOrigins(all, bad)};
  guard.Allows(host, origin);
  return 0;
}
