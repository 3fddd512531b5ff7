// F12: the picture as the player sees it, saved as a PNG among the player's pictures.

#include <ctime>

#include "platform/common/screenshot_file.h"
#include "platform/sdl/sdl_host.h"

namespace twd3 {

void SdlHost::SaveScreenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const ScreenshotResult result =
      SaveScreenshotAmongPictures(frame_, caption_, folder_.Root(), local);
  WriteLogLine(result.path.empty() ? "twd3: " + result.error
                                   : "twd3: screenshot " + result.path.string());
  // The player hears of it over the picture; the path stays on standard error.
  Notice(result.path.empty() ? "スクリーンショットを保存できませんでした"
                             : "スクリーンショットを保存しました: " + result.path.filename().string());
}

}  // namespace twd3
