// F12 in the runner: the window's screenshot key, timed by the virtual clock.

#include <cstdio>
#include <ctime>

#include "platform/common/screenshot_file.h"
#include "platform/headless/headless_host.h"

namespace twd3 {

void HeadlessHost::SaveScreenshotKey() {
  const std::time_t at = static_cast<std::time_t>(now_ / 1000);
  std::tm when{};
  gmtime_r(&at, &when);
  const ScreenshotResult result =
      SaveScreenshotAmongPictures(client_, caption_, folder_.Root(), when);
  if (result.path.empty()) {
    std::fprintf(stderr, "twd3-headless: %s\n", result.error.c_str());
    Print("[screenshot] none");
    return;
  }
  // The name alone: the folder is the player's, not the run's.
  Print("[screenshot] " + result.path.filename().string());
}

}  // namespace twd3
