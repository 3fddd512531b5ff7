#include "translation_option.h"

#include <variant>

namespace twd3 {

std::shared_ptr<const PoCatalog> ReadTranslationOption(const std::string& path, std::string& why) {
  PoResult read = ReadPoFile(path);
  if (const PoError* error = std::get_if<PoError>(&read)) {
    why = error->Text();
    return nullptr;
  }
  return std::make_shared<const PoCatalog>(std::move(std::get<PoCatalog>(read)));
}

}  // namespace twd3
