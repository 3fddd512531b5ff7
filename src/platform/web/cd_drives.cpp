#include "platform/common/cd_drives.h"

namespace twd3 {

// A page reaches no CD drive.
std::vector<std::filesystem::path> DrivesHoldingADisc() { return {}; }

}  // namespace twd3
