#include "platform/sdl/japanese_font.h"

#include <system_error>

#include "formats/file_reading.h"
#include "formats/font.h"
#include "formats/font_finder.h"

namespace twd3 {

// The face the build machine's fontconfig gave for IPAGothic, which the page ships at the same
// path; then the first of Debian's Japanese fonts that the page holds.
std::string FindJapaneseFont() {
  std::error_code error;
  const std::string found = FontFinder().Locate("IPAGothic", false).path;
  if (!found.empty() && RegularFileSize(found, error)) return found;
  for (const char* file : KnownJapaneseFontFiles()) {
    if (RegularFileSize(file, error)) return file;
  }
  return {};
}

}  // namespace twd3
