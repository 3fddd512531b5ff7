#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/media_device.h"

namespace twd3 {

// The media devices without sound: every command string and wave call is logged, and a device
// reports "stopped" once the script said its playback ended.
class HeadlessMedia final : public MediaDevice {
 public:
  // `log` may be null (nothing is logged).
  explicit HeadlessMedia(FILE* log) : log_(log) {}

  // The device or alias `name` reports its playback as ended until it is played again.
  void EndMedia(const std::string& name) { ended_.insert(name); }
  void Flush();

  std::string SendMedia(const std::string& command) override;
  void PlayWave(const std::vector<uint8_t>& wav, bool loop) override;
  void StopWave() override;

 private:
  void Log(const std::string& line);

  FILE* log_;
  std::set<std::string> ended_;
};

}  // namespace twd3
