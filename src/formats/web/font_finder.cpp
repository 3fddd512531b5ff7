#include "formats/font_finder.h"

namespace twd3 {
namespace {

// What fontconfig answered on the build machine (cmake/WebFonts.cmake): for each family and
// weight the face it matched, then the families it lists. The row with no family is what it
// matched for a family it does not know.
struct Match {
  const char* family;
  bool bold;
  const char* path;
  int index;
  bool faceBold;
};
#include "web_font_table.inc"

}  // namespace

FontFinder::FontFinder() : ready_(true) {}
FontFinder::~FontFinder() = default;

bool FontFinder::Installed(const std::string& family) {
  if (!ready_) return false;
  for (const char* listed : kListedFamilies) {
    if (*listed && family == listed) return true;
  }
  return false;
}

FaceFile FontFinder::Locate(const std::string& family, bool bold) {
  const Match* unknown = nullptr;
  for (const Match& match : kMatches) {
    if (match.bold != bold) continue;
    if (family == match.family) return {match.path, match.index, match.faceBold};
    if (!*match.family) unknown = &match;
  }
  if (!unknown) return {};
  return {unknown->path, unknown->index, unknown->faceBold};
}

}  // namespace twd3
