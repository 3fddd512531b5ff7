#include "formats/po_file.h"

namespace twd3 {

// The browser build has no libgettextpo: it plays the original text.
namespace {
PoError NoTranslations(const std::string& name) {
  return PoError{name, 0, "this build reads no translations; the game plays in its own language"};
}
}  // namespace

bool ReadsPoFiles() {
  return false;
}

PoResult ReadPoFile(const std::string& path) {
  return NoTranslations(path);
}

PoResult ReadPoBytes(std::span<const uint8_t>, const std::string& name) {
  return NoTranslations(name);
}

std::optional<std::string> WritePoFile(const PoCatalog&, const std::string& path) {
  return "this build writes no PO files: " + path;
}

}  // namespace twd3
