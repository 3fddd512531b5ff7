#include "formats/font_finder.h"

#include <fontconfig/fontconfig.h>

namespace twd3 {
namespace {

struct FcPatternClose {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcObjectSetClose {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FcFontSetClose {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternClose>;
using FcObjectSetPtr = std::unique_ptr<FcObjectSet, FcObjectSetClose>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetClose>;

}  // namespace

FontFinder::FontFinder() : ready_(FcInit() == FcTrue) {}
FontFinder::~FontFinder() = default;

bool FontFinder::Installed(const std::string& family) {
  if (family.empty() || !ready_) return false;
  FcPatternPtr pattern(FcPatternCreate());
  FcObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects ||
      !FcPatternAddString(pattern.get(), FC_FAMILY,
                          reinterpret_cast<const FcChar8*>(family.c_str()))) {
    return false;
  }
  FcFontSetPtr set(FcFontList(nullptr, pattern.get(), objects.get()));
  return set && set->nfont > 0;
}

FaceFile FontFinder::Locate(const std::string& family, bool bold) {
  FaceFile result;
  if (!ready_) return result;
  FcPatternPtr pattern(FcPatternCreate());
  if (!pattern) return result;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult status = FcResultNoMatch;
  FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &status));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return result;
  result.path = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) result.index = index;
  // fontconfig reports a regular face it would embolden as bold; we embolden it.
  int weight = FC_WEIGHT_REGULAR;
  FcBool embolden = FcFalse;
  FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden);
  if (FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) == FcResultMatch) {
    result.bold = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
  }
  return result;
}

}  // namespace twd3
