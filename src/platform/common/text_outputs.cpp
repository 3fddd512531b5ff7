#include "platform/common/text_outputs.h"

#include "platform/common/text_out_file.h"
#include "platform/common/text_socket.h"

namespace twd3 {

std::string OpenTextOutputs(const PlayerSettings& settings, TextFanout& fanout,
                            const std::function<void(const std::string&)>& warn,
                            TextOutFile::Mode outMode) {
  if (!settings.textOutPath.empty()) {
    std::string why;
    auto file = TextOutFile::Open(settings.textOutPath, outMode, warn, why);
    if (!file) return "cannot write " + settings.textOutPath + ": " + why;
    fanout.Add(std::move(file));
  }
  if (settings.textSocketPort != 0) {
    std::string why;
    std::vector<std::string> bad;
    const std::vector<std::string> origins = ParseSocketOrigins(settings.textSocketOrigins, bad);
    for (const std::string& b : bad) warn("socket_origins: " + b + " is no origin; left out");
    auto socket = TextSocket::Start(settings.textSocketPort, origins, why);
    if (socket) {
      fanout.Add(std::move(socket));
    } else {
      warn("no text socket: " + why);
    }
  }
  return {};
}

}  // namespace twd3
