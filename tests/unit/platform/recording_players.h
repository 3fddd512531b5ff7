// Players that only record what the media layer asked of them, for the disc and drive tests.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/common/media_command_device.h"

namespace twd3 {

class RecordingPlayers final : public MediaPlayers {
 public:
  void PlayCd(const CdDisc& disc, int first, int end) override {
    plays.push_back({first, end});
    image = disc.image;
  }
  std::vector<std::pair<int, int>> plays;
  std::shared_ptr<const DiscImage> image;
};

}  // namespace twd3
