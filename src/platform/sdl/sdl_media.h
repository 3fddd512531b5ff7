#pragma once

#include <string>
#include <vector>

#include "platform/media_device.h"

namespace twd3 {

// The window's media devices. Until the audio and movie players arrive every command fails
// quietly and the game plays silent.
class SdlMedia final : public MediaDevice {
 public:
  std::string SendMedia(const std::string&) override { return {}; }
  void PlayWave(const std::vector<uint8_t>&, bool) override {}
  void StopWave() override {}
};

}  // namespace twd3
