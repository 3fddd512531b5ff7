// F12: the picture as the player sees it, saved as a PNG among the player's pictures.

#include <SDL.h>

#include <ctime>
#include <string>

#include "platform/screenshot.h"
#include "platform/sdl/sdl_host.h"
#include "platform/user_dirs.h"

namespace twd3 {

void SdlHost::SaveScreenshot() {
  const std::filesystem::path dir = PicturesDir();
  if (dir.empty()) {
    WriteLogLine("twd3: no folder for screenshots (HOME is not set)");
    return;
  }
  std::string game = SanitiseFileName(caption_);
  if (game.empty()) game = SanitiseFileName(folder_.Root().filename().string());
  if (game.empty()) game = "twd3";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path path = dir / (game + "-" + stamp + ".png");
  // Two presses within a second keep both pictures.
  for (int n = 2; std::filesystem::exists(path) && n < 100; ++n) {
    path = dir / (game + "-" + stamp + "-" + std::to_string(n) + ".png");
  }
  if (std::error_code error = WriteScreenshot(frame_, path)) {
    WriteLogLine("twd3: cannot write the screenshot " + path.string() + ": " + error.message());
    return;
  }
  WriteLogLine("twd3: screenshot " + path.string());
}

}  // namespace twd3
