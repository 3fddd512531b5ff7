#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media_control.h"
#include "platform/media_device.h"

namespace twd3 {

// The window's media devices. Until the audio and movie players arrive every command fails
// quietly and the game plays silent.
class SdlMedia final : public MediaDevice {
 public:
  MediaReply SendMedia(const std::string&) override {
    return {static_cast<uint32_t>(MediaError::NoDevice), {}};
  }
  uint32_t CdVolume() override { return volume_; }
  void SetCdVolume(uint32_t volume) override { volume_ = volume; }
  uint64_t MovieWindowHandle() override { return 1; }
  void PlayWave(const std::vector<uint8_t>&, bool) override {}
  void StopWave() override {}

 private:
  uint32_t volume_ = 0xFFFFFFFF;
};

}  // namespace twd3
