#include "platform/common/cd_drives.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>  // linux/cdrom.h uses INT_MAX
#include <string>

namespace twd3 {

std::vector<std::filesystem::path> DrivesHoldingADisc() {
  std::vector<std::filesystem::path> drives;
  for (int n = 0; n < 8; ++n) {
    const std::string device = "/dev/sr" + std::to_string(n);
    struct stat st {};
    if (stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) continue;
    // O_NONBLOCK opens a drive without a disc, and never closes its tray.
    const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK) drives.push_back(device);
    close(fd);
  }
  return drives;
}

}  // namespace twd3
