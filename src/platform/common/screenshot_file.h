#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "formats/picture_file.h"
#include "platform/frame.h"

namespace twd3 {

// The client area as a BMP (".bmp") or a PNG file; see WritePictureFile.
inline std::error_code WriteScreenshot(const ClientFrame& frame, const std::filesystem::path& path) {
  return WritePictureFile(frame.bgr, ClientFrame::kWidth, ClientFrame::kHeight, path);
}

// The client area as the file `name` of the open folder `dir` (a BMP for ".bmp", else a PNG),
// written whole to a temporary file first and renamed over whatever had the name, so that nothing
// is written in place or through a link.
std::error_code WriteScreenshotAt(const ClientFrame& frame, int dir, const std::string& name);

// What the screenshot key did: the file written, or why none was.
struct ScreenshotResult {
  std::filesystem::path path;  // empty when nothing was written
  std::string error;
};

// The screenshot key: the picture as a PNG among the player's pictures, named after the game
// (its caption, else its folder) and `when`: GAME-YYYYMMDD-HHMMSS.png, with -2, -3 … added when
// that name is taken, so two presses within a second keep both pictures.
ScreenshotResult SaveScreenshotAmongPictures(const ClientFrame& frame, std::string_view caption,
                                             const std::filesystem::path& gameRoot,
                                             const std::tm& when);

}  // namespace twd3
