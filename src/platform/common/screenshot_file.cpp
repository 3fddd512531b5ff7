#include "platform/common/screenshot_file.h"

#include <system_error>

#include "formats/picture_file.h"
#include "platform/atomic_file.h"
#include "platform/user_dirs.h"

namespace twd3 {

std::error_code WriteScreenshotAt(const ClientFrame& frame, int dir, const std::string& name) {
  const auto bytes = EncodePictureFile(frame.bgr, ClientFrame::kWidth, ClientFrame::kHeight, name);
  if (!bytes) return std::make_error_code(std::errc::not_enough_memory);
  std::error_code error;
  WriteFileAtomicallyAt(dir, name, *bytes, &error);
  return error;
}

ScreenshotResult SaveScreenshotAmongPictures(const ClientFrame& frame, std::string_view caption,
                                             const std::filesystem::path& gameRoot,
                                             const std::tm& when) {
  ScreenshotResult result;
  const std::filesystem::path dir = PicturesDir();
  if (dir.empty()) {
    result.error = "no folder for screenshots (HOME is not set)";
    return result;
  }
  std::string game = SanitiseFileName(caption);
  if (game.empty()) game = SanitiseFileName(gameRoot.filename().string());
  if (game.empty()) game = "twd3";
  char stamp[32];
  if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when) == 0) stamp[0] = '\0';
  const std::string stem = game + "-" + stamp;
  std::filesystem::path path = dir / (stem + ".png");
  std::error_code ignored;
  for (int n = 2; std::filesystem::exists(path, ignored) && n < 100; ++n) {
    path = dir / (stem + "-" + std::to_string(n) + ".png");
  }
  if (std::error_code error = WriteScreenshot(frame, path)) {
    result.error = "cannot write the screenshot " + path.string() + ": " + error.message();
    return result;
  }
  result.path = path;
  return result;
}

}  // namespace twd3
