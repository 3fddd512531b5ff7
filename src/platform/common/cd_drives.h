#pragma once

#include <filesystem>
#include <vector>

namespace twd3 {

// The CD drives that hold a disc now (/dev/sr0 … /dev/sr7), asked without waiting for a drive
// that is spinning up or has no disc.
std::vector<std::filesystem::path> DrivesHoldingADisc();

}  // namespace twd3
