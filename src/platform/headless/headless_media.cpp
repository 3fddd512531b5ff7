#include "platform/headless/headless_media.h"

#include <sstream>

namespace twd3 {

void HeadlessMedia::Log(const std::string& line) {
  if (!log_) return;
  std::fputs(line.c_str(), log_);
  std::fputc('\n', log_);
  std::fflush(log_);
}

void HeadlessMedia::Flush() {
  if (log_) std::fflush(log_);
}

void HeadlessMedia::PlayWave(const std::vector<uint8_t>&, bool loop) {
  Log(loop ? "sound loop" : "sound once");
}

void HeadlessMedia::StopWave() {
  Log("sound stop");
}

std::string HeadlessMedia::SendMedia(const std::string& command) {
  Log(command);
  std::istringstream words(command);
  std::string verb, name;
  words >> verb >> name;
  if (verb == "play") ended_.erase(name);
  if (verb == "status") return ended_.count(name) ? "stopped" : "playing";
  return {};
}

}  // namespace twd3
