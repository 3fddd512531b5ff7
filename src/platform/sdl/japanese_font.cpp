#include "platform/sdl/japanese_font.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

#include "formats/file_reading.h"
#include "formats/font.h"

namespace twd3 {

// IPAGothic through fontconfig, accepted only when it really holds kana; then the first file of
// Debian's Japanese fonts that is there.
std::string FindJapaneseFont() {
  std::string found;
  if (FcInit()) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
    if (pattern != nullptr) {
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result;
      FcPattern* match = FcFontMatch(nullptr, pattern, &result);
      if (match != nullptr) {
        FcChar8* file = nullptr;
        FcCharSet* charset = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
            FcCharSetHasChar(charset, 0x3042) && FcCharSetHasChar(charset, 0x6F22)) {
          found = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
  }
  for (const char* file : KnownJapaneseFontFiles()) {
    if (!found.empty()) break;
    std::error_code error;
    if (RegularFileSize(file, error)) found = file;
  }
  return found;
}

}  // namespace twd3
