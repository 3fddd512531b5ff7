#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

// Whom the text socket answers. Any web page the player visits may open a WebSocket to the
// loopback, and a name rebound to 127.0.0.1 reaches it with its own Host: only a Host naming
// the loopback at our port, and no Origin, "file://", a page served from the loopback, or one the
// player listed (the text settings' socket_origins, where "null" may stand) are let in.
struct SocketGuard {
  int port = 0;
  std::vector<std::string> origins;  // lower case, no trailing slash

  // `origin` is empty when the handshake has none.
  bool Allows(std::string_view host, std::string_view origin) const;
};

// The origins of a socket_origins value: separated by spaces or commas, lower-cased, a trailing
// '/' left out. What is no origin (scheme://host[:port], or null) is left out, into `bad`.
std::vector<std::string> ParseSocketOrigins(std::string_view text, std::vector<std::string>& bad);

}  // namespace twd3
