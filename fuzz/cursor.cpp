// The .cur reader on any bytes: whatever it accepts must be a whole picture.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<twd3::CursorImage> image = twd3::ParseCursorFile(std::span(data, size));
  if (!image) return 0;
  if (image->width < 1 || image->height < 1 || image->width > twd3::CursorImage::kMaxSide ||
      image->height > twd3::CursorImage::kMaxSide ||
      image->argb.size() != static_cast<size_t>(image->width) * image->height || image->hotX < 0 ||
      image->hotY < 0 || image->hotX >= image->width || image->hotY >= image->height) {
    std::abort();
  }
  return 0;
}
